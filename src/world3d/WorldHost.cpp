// The engine core and the display as the 3D world's host, and the factory the program installs.
#include "world3d/WorldHost.h"

#include "core/files/FileManager.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "engine/Core.h"
#include "platform/DebugLog.h"
#include "render3d/3DWorld.h"
#include "world3d/MeshWorld.h"

namespace Vorngen {

namespace {

// Gives the 3D world its files, sizes, formats and device from the engine core and the display.
// Methods that ask the core look it up again on each call, so they also work without one: then
// they answer with a null stream, the software path, 640 x 480 and r5g6b5. The factory passes the
// one shared host to each new CMeshWorld.
class CCoreWorldHost : public I3DWorldHost {
 public:
  std::istream* OpenStream(const std::string& name) override {
    CCore* core = CCore::PeekInstance();
    return core ? core->GetFileManager().OpenStream(name.c_str(), std::ios::in | std::ios::binary)
                : nullptr;
  }
  void CloseStream(std::istream* stream) override {
    if (CCore* core = CCore::PeekInstance()) core->GetFileManager().CloseStream(stream);
  }
  bool IsHardware() override {
    CCore* core = CCore::PeekInstance();
    return core && core->IsHardware();
  }
  int GameWidth() override {
    CCore* core = CCore::PeekInstance();
    return core ? core->GetGameWidth() : 640;
  }
  int GameHeight() override {
    CCore* core = CCore::PeekInstance();
    return core ? core->GetGameHeight() : 480;
  }
  CPixelFormat TextureFormat() override {
    CCore* core = CCore::PeekInstance();
    return core ? core->GetTextureFormat() : CPixelFormat(kFormatR5G6B5);
  }
  CImage& BackBuffer() override { return BackBufferSurface; }
  IDirect3DDevice3* Device() override { return GetDirect3DDevice(); }
  C3DDeviceCaps DeviceCaps() override { return SelectedDeviceCaps(); }
  // A standard exception from the viewport call ends here as a log line, so the caller goes on as
  // if it had succeeded.
  void SetDeviceViewport(const CIntRect& rect) override {
    if (!GetViewport()) return;
    try {
      CDirect3DViewport::Viewport(rect);
    } catch (const std::exception& e) {
      LogMessage("Erreur( C3DWorld \\ Viewport ) : %s\n", e.what());
    }
  }
};

C3DWorld* NewMeshWorld() { return new CMeshWorld(CoreWorldHost()); }

}  // namespace

I3DWorldHost& CoreWorldHost() {
  // Built on the first call and kept until program exit, since CMeshWorld stores a reference and
  // needs the host to outlive it.
  static CCoreWorldHost host;
  return host;
}

void InstallMeshWorld() { Set3DWorldFactory(&NewMeshWorld); }

}  // namespace Vorngen
