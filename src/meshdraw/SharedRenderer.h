// The mesh renderer through which polygons made outside the 3D world (the panorama's sprites)
// reach the render device: the 3D world's Direct3D renderer while the world lives.
#pragma once

namespace Vorngen {

class CMeshRenderer;

// Null without a 3D world.
CMeshRenderer* SharedDeviceRenderer();
void SetSharedDeviceRenderer(CMeshRenderer* renderer);

}  // namespace Vorngen
