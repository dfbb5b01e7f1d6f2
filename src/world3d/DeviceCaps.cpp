// The selected Direct3D device's capabilities as the 3D world reads them (apart from the core's
// host, so that hosts of their own link without the core).
#include "display/DirectX.h"
#include "world3d/WorldHost.h"

namespace Vorngen {

C3DDeviceCaps SelectedDeviceCaps() {
  C3DDeviceCaps caps;
  if (const Direct3DDeviceInfo* device = CDirect3D::GetDevice()) {
    const D3DPRIMCAPS& tri =
        (device->hardware.dwFlags ? device->hardware : device->software).dpcTriCaps;
    caps.srcBlendCaps = tri.dwSrcBlendCaps;
    caps.destBlendCaps = tri.dwDestBlendCaps;
    caps.rasterCaps = tri.dwRasterCaps;
    caps.alphaCmpCaps = tri.dwAlphaCmpCaps;
  }
  return caps;
}

}  // namespace Vorngen
