// The render device on OpenGL: the Direct3D device calls of the engine over the host renderer
// of a GL context, with the device's copies of texture surfaces (uploaded when they are
// unlocked) and of the render target (kept in step with the target surface's memory).
#pragma once

#include "display/D3D.h"

namespace host {
class CGlContext;
}

// The texture formats the device lists: a8r8g8b8, x8r8g8b8, r5g6b5, a4r4g4b4, a1r5g5b5.
const std::vector<DDPIXELFORMAT>& GlDeviceTextureFormats();

// The triangle capabilities the device reports: every depth and alpha comparison, every source
// blend factor (the "both" factors too), every destination factor up to INVDESTCOLOR; no
// order-independent translucency.
D3DPRIMCAPS GlDeviceTriangleCaps();

// A device drawing into target (r5g6b5 or x8r8g8b8) through the context's renderer. While it
// lives, texture surfaces of directDraw outside system memory must be in a listed format and
// no larger than the renderer's largest texture.
HRESULT CreateGlDevice(host::CGlContext& context, IDirectDraw4* directDraw,
                       IDirectDrawSurface4* target, IDirect3DDevice3** device);
