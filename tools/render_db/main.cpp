// render_db: one frame of a ".db" scene drawn by the 3D world's software path, or through the
// OpenGL device in an offscreen context, into a PNG (or a TGA, by the extension), with the
// pixels' hash on standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/EngineLog.h"
#include "authoring/WorldDevice.h"
#include "authoring/WorldScene.h"
#include "host/CodePage.h"
#include "host/Png.h"
#include "image/Draw.h"
#include "image/TgaReader.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

using namespace Vorngen;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: render_db FILE.db OUT.png|OUT.tga [--size WxH] [--bits 16|32] "
               "[--device soft|gl]\n");
  return 2;
}

uint64_t Fnv1a(const CImage& image) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(int(y));
    for (uint32_t i = 0; i < image.width * image.BytesPerPixel(); ++i)
      h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

bool WritePicture(const std::string& path, CImage& image) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".tga") {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return TgaReader::WriteTga(out, image) && out.good();
  }
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t p;
      if (image.BytesPerPixel() == 2) {
        const uint16_t v = reinterpret_cast<const uint16_t*>(image.Row(int(y)))[x];
        p = uint32_t((v >> 11) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3);
      } else {
        p = reinterpret_cast<const uint32_t*>(image.Row(int(y)))[x] & 0xFFFFFF;
      }
      pixels[size_t(y) * image.width + x] = p;
    }
  return host::WritePng(path, pixels.data(), int(image.width), int(image.height),
                        int(image.width * 4));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::filesystem::path file = std::filesystem::absolute(argv[1]);
  const std::string out = argv[2];
  int width = 640, height = 480, bits = 16;
  bool gl = false;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return Usage();
    } else if (!std::strcmp(argv[i], "--bits") && i + 1 < argc) {
      bits = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
      const std::string device = argv[++i];
      if (device != "soft" && device != "gl") return Usage();
      gl = device == "gl";
    } else {
      return Usage();
    }
  }
  if (width < 1 || height < 1 || width > 4096 || height > 4096 || (bits != 16 && bits != 32))
    return Usage();

  // A file in a "db" folder is read as the data root's "db\NAME"; its textures from "tga\".
  authoring::CWorldDeviceHost host(width, height, bits);
  std::string why;
  if (gl && !host.Open("llvmpipe", nullptr, why)) {
    std::fprintf(stderr, "render_db: no OpenGL device: %s\n", why.c_str());
    return 3;
  }
  const std::filesystem::path folder = file.parent_path();
  std::string name = file.filename().string();
  if (host::ToUpper1252(folder.filename().string()) == "DB") {
    host.folder = folder.parent_path().string();
    name = "db\\" + name;
  } else {
    host.folder = folder.string();
  }
  CMeshWorld world(host);
  world.SetupDevice();
  world.SetTextureModulate(true);
  C3DScene* scene = nullptr;
  std::string reason;
  {
    authoring::CEngineLogText log;
    scene = world.CreateScene("scene", name);
    reason = log.Text();
  }
  if (!scene) {
    std::fprintf(stderr, "render_db: %s: the engine refuses the scene:\n%s", file.string().c_str(),
                 reason.empty() ? "(no reason logged)\n" : reason.c_str());
    return 1;
  }
  CImage& back = host.BackBuffer();
  host.Clear(CColor(0));
  scene->AddLights();
  world.BeginFrame();
  scene->Draw(0);
  world.EndFrame();
  CImageLockScope lock;
  lock.Add(back, CImage::kLockRead);
  if (!WritePicture(out, back)) {
    std::fprintf(stderr, "render_db: %s: cannot write\n", out.c_str());
    return 1;
  }
  std::printf("%dx%d %d bits hash %016llx\n", width, height, bits,
              static_cast<unsigned long long>(Fnv1a(back)));
  return 0;
}
