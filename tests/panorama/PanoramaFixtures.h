// Fixtures of the panorama tests: a file manager over a temporary data root, 24- and 32-bit
// face images, and the decoded faces of the generated cube.
#pragma once

#include <string>
#include <vector>

#include "authoring/Jp6Writer.h"
#include "core/files/FileManager.h"
#include "host/Jpeg.h"
#include "host/Paths.h"
#include "image/MipImage.h"
#include "support/TempDir.h"

namespace panoramatest {

// Game files declared on the hard disk, below CMN\CMN\ of the root.
struct DataRoot {
  testsupport::TempDir dir;
  Vorngen::CFileManager files;
  DataRoot() {
    host::FlushPathCache();
    files.SetRoot(dir.Path().string().c_str());
    files.SetDataFolder("datas");
    files.SetMediaCallback([](int, void*) { return false; }, nullptr);
    dir.Write("CMN/CMN/.keep", "");
  }
  void Declare(const std::string& name) {
    files.AddFile(name.c_str(), Vorngen::kLocationHardDisk, false);
  }
  void Put(const std::string& name, const std::string& bytes) {
    Declare(name);
    dir.Write("CMN/CMN/" + name, bytes);
  }
  std::string Get(const std::string& name) const { return dir.Read("CMN/CMN/" + name); }
};

// Files the file manager holds open.
inline int OpenFileCount(Vorngen::CFileManager& files) {
  const Vorngen::FileHandle next = files.AllocHandle();
  int open = 0;
  for (Vorngen::FileHandle handle = 1; handle < next; ++handle)
    if (const Vorngen::OpenFileRecord* record = files.FindOpenFile(handle);
        record && !record->IsEmpty())
      ++open;
  files.Close(next);
  return open;
}

// A locked memory image of the given size and format id.
inline void MakeImage(Vorngen::CMipImage& image, int width, int height, int formatId) {
  image.Create(width, height, Vorngen::CPixelFormat(formatId));
  image.Lock(0);
}

// What host::DecodeJpegBgr24 makes of a stream.
inline std::vector<uint8_t> Decoded(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> out;
  int w = 0, h = 0;
  host::DecodeJpegBgr24(jpeg.data(), jpeg.size(), w, h, out);
  return out;
}

inline std::vector<uint8_t> Pixels(const Vorngen::CImage& image) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(static_cast<int>(y));
    out.insert(out.end(), row, row + image.width * image.BytesPerPixel());
  }
  return out;
}

}  // namespace panoramatest
