// What the 3D world reads of the engine when it is used: the game files, the active path, the
// game size, the fallback texture format, the back buffer and the Direct3D device.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "display/D3D.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// The primitive capabilities and the adapter the device set-up logs and chooses by.
struct C3DDeviceCaps {
  uint32_t srcBlendCaps = 0;
  uint32_t destBlendCaps = 0;
  uint32_t rasterCaps = 0;
  uint32_t alphaCmpCaps = 0;
  uint32_t vendorId = 0;
};

class I3DWorldHost {
 public:
  virtual ~I3DWorldHost() = default;
  // A game file ("db\\room.db") opened for reading, or null; closed with CloseStream.
  virtual std::istream* OpenStream(const std::string& name) = 0;
  virtual void CloseStream(std::istream* stream) = 0;
  virtual bool IsHardware() = 0;  // the Direct3D path; otherwise the software path
  virtual int GameWidth() = 0;
  virtual int GameHeight() = 0;
  virtual CPixelFormat TextureFormat() = 0;  // of the fallback textures
  virtual CImage& BackBuffer() = 0;
  virtual IDirect3DDevice3* Device() = 0;  // null without one
  virtual C3DDeviceCaps DeviceCaps() = 0;
  // The Direct3D viewport (inclusive); no effect without a viewport.
  virtual void SetDeviceViewport(const CIntRect& rect) = 0;
};

// A game file of the host, closed on every path.
class CWorldStream {
 public:
  CWorldStream(I3DWorldHost& host, const std::string& name)
      : m_host(host), m_stream(host.OpenStream(name)) {}
  ~CWorldStream() {
    if (m_stream) m_host.CloseStream(m_stream);
  }
  CWorldStream(const CWorldStream&) = delete;
  CWorldStream& operator=(const CWorldStream&) = delete;
  std::istream* get() const { return m_stream; }

 private:
  I3DWorldHost& m_host;
  std::istream* m_stream;
};

// The primitive capabilities of the selected Direct3D device (its hardware description when that
// has flags, else its emulation one); all 0 without a selected device. Our adapters have no
// vendor identifier: it stays 0.
C3DDeviceCaps SelectedDeviceCaps();

// The engine core's answers: its file manager's streams, hardware flag, game size and default
// texture format; the display's back buffer, device and viewport.
I3DWorldHost& CoreWorldHost();

// Makes the engine core build its 3D world on the mesh renderers (CMeshWorld over
// CoreWorldHost).
void InstallMeshWorld();

}  // namespace Vorngen
