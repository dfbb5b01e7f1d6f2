// Test fake of the Direct3D device: every call logged as a line, the vertices drawn copied.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "display/D3D.h"

namespace testsupport {

class RecordingDevice : public IDirect3DDevice3 {
 public:
  HRESULT AddViewport(IDirect3DViewport3*) override;
  HRESULT SetCurrentViewport(IDirect3DViewport3*) override;
  HRESULT EnumTextureFormats(TextureFormatCallback, void*) override;
  HRESULT ClearViewport(const D3DVIEWPORT2&, DWORD count, const D3DRECT*, DWORD flags, DWORD color,
                        float z, DWORD stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  // The last value set ("GETRS 7"); a state never set answers DDERR_UNSUPPORTED.
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture2* texture) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                        DWORD count, DWORD flags) override;

  // One line per call: "RS 27 1", "TSS 0 1 3", "TEX 0 <texture or null>", "DRAW 4 0x2c4 6 24",
  // "BEGIN", "END", "XFORM 1", "CLEAR n flags colour".
  std::vector<std::string> calls;
  // The vertices of every DrawPrimitive, 40 bytes each (vertex format 0x2C4), in call order.
  std::vector<unsigned char> vertexBytes;
  // What SetTexture received last, per stage 0..7.
  IDirect3DTexture2* textures[8] = {};
  // The last value of every render state set.
  std::map<DWORD, DWORD> renderStates;

  void Reset() {
    calls.clear();
    vertexBytes.clear();
  }

 protected:
  void LastReleased() override {}  // the test owns it
};

}  // namespace testsupport
