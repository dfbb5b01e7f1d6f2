// The shared device renderer: a borrowed pointer.
#include "meshdraw/SharedRenderer.h"

namespace Vorngen {

namespace {
CMeshRenderer* g_sharedRenderer = nullptr;
}  // namespace

CMeshRenderer* SharedDeviceRenderer() { return g_sharedRenderer; }

void SetSharedDeviceRenderer(CMeshRenderer* renderer) { g_sharedRenderer = renderer; }

}  // namespace Vorngen
