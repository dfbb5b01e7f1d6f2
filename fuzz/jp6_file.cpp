// Fuzz harness: JP6 panorama files opened through the file manager, their six faces, the alpha
// and depth chunks, and the JPEG frame-header scan.
// fuzz-libs: panorama authoring core image host
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/Jp6Writer.h"
#include "core/files/FileManager.h"
#include "driver/FuzzSeeds.h"
#include "driver/FuzzTempFile.h"
#include "host/Paths.h"
#include "image/MipImage.h"
#include "panorama/Jp6Loader.h"

using namespace Vorngen;

namespace {

std::string TempRoot() { return fuzzdriver::TempRoot("jp6", "CMN/CMN"); }

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  authoring::Jp6Fixture chunked = authoring::CubeFixture(8);
  chunked.faces[0].alpha.assign(64, 7);
  chunked.faces[1].depth.assign(16, 3);
  chunked.faces[2].alphaRuns = {255, 1, 255, 2};
  seeds.push_back(Bytes(authoring::BuildJp6(chunked)));
  seeds.push_back(Bytes(authoring::BuildJp6(authoring::CubeFixture(8, kJp6FormatBare))));
  seeds.push_back(Bytes(authoring::BuildJp6(authoring::CubeFixture(8, kJp6FormatOld))));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TempRoot() + "/CMN/CMN/fuzz.jp6";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  // An empty input skips the write but still leaves a file of zero bytes, because "wb" has already
  // truncated the one from the run before.
  if (size) std::fwrite(data, 1, size, f);
  // Closing flushes the buffered bytes to disk, so the file manager below sees the whole input.
  std::fclose(f);
  CFileManager files;
  files.SetRoot(TempRoot().c_str());
  files.SetMediaCallback([](int, void*) { return false; }, nullptr);
  files.AddFile("fuzz.jp6", kLocationHardDisk, false);
  CJP6Loader loader(files);
  loader.CheckVersion("v2.00.00");
  if (loader.Open("fuzz.jp6")) {
    const int w = loader.GetWidth(), h = loader.GetHeight();
    // A successful Open promises a face size from 1 to kJp6MaxFaceSize. This is checked first
    // because the two images below are allocated from it.
    if (w < 1 || w > kJp6MaxFaceSize || h < 1 || h > kJp6MaxFaceSize) std::abort();
    CMipImage face(w, h, CPixelFormat(kFormatR8G8B8));
    CMipImage alpha(w, h, CPixelFormat(kFormatA8R8G8B8));
    face.Lock(0);
    alpha.Lock(0);
    // The results are ignored on purpose: after a face or chunk that fails to read, the loop still
    // asks for the next, so reads that continue from a damaged position are covered too.
    for (int k = 0; k < kJp6FaceCount; ++k) {
      loader.ReadFace(face);
      loader.ReadAux(alpha, 256);
      loader.ReadAux(alpha, 128);
    }
    loader.Close();
  }
  FileHandle file = 0;
  // The same bytes are opened again as a plain file, whether or not the loader accepted them, so
  // the scan also meets inputs that are no panorama at all.
  if (files.Open(file, "fuzz.jp6", "rb")) {
    CJpegDecoder decoder(files, file);
    decoder.ScanFrameHeader();
    files.Close(file);
  }
  return 0;
}
