// Panorama tests draw on the memory display through its DirectDraw driver, with the panorama
// item installed; Close takes it all down and gives the previous display back.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
#include "panorama/WarpItem.h"

namespace panoramatest {

// Installs the memory display and the panorama item; gives the display installed before.
inline std::unique_ptr<host::CHostDisplay> OpenPanoramaDisplay() {
  auto previous = host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
  for (auto it = Vorngen::CDirectDraw::DriverBegin(); it != Vorngen::CDirectDraw::DriverEnd(); ++it)
    if (it->name == "display") Vorngen::CDirectDraw::Driver(*it);
  Vorngen::InstallPanoramaItem();
  EXPECT_TRUE(Vorngen::CWarpItem::RegisterLoader());
  return previous;
}

inline void ClosePanoramaDisplay(std::unique_ptr<host::CHostDisplay> previous) {
  Vorngen::CWarpItem::ReleaseStatics();
  Vorngen::UninstallPanoramaItem();
  Vorngen::BackBufferSurface.Destroy();
  Vorngen::ReleaseDirectXObjects();
  host::SetDisplay(std::move(previous));
}

}  // namespace panoramatest
