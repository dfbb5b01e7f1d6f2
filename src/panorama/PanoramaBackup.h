// Pixel backup of the six cube faces: saves the pixels under the marked tiles of each face's
// dirty-region mask before sprites are painted into the faces, and writes them back after the
// panorama was drawn. Its six image pointers are also the face table the cube draws from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "panorama/DirtyRegionMask.h"

namespace Vorngen {

class CImage;

class CPanoramaBackup {
 public:
  static constexpr int kFaceCount = 6;
  static constexpr size_t kGrowStep = 4096;

  // Both need the six face images locked and the masks unchanged between the two calls; tile
  // runs are clamped to each image's width and height.
  void Save(const DirtyRegionMask masks[kFaceCount]);
  void Restore(const DirtyRegionMask masks[kFaceCount]);

  CImage* faces[kFaceCount] = {};
  size_t SavedCapacity() const { return m_saved.size(); }

 private:
  template <typename Copy>
  void WalkRuns(const DirtyRegionMask masks[kFaceCount], Copy copy);

  std::vector<uint8_t> m_saved;
};

}  // namespace Vorngen
