// render_db: one frame of a ".db" scene drawn by the 3D world's software path, or through the
// OpenGL device in an offscreen context, into a PNG (or a TGA, by the extension), with the
// pixels' hash on standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/EngineLog.h"
#include "authoring/WorldDevice.h"
#include "authoring/WorldScene.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "host/CodePage.h"
#include "host/Png.h"
#include "image/Draw.h"
#include "image/TgaReader.h"
#include "render3d/DbScene.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

using namespace Vorngen;

namespace {

const char kUsage[] =
    "usage: render_db FILE.db OUT.png|OUT.tga [--size WxH] [--bits 16|32] [--device soft|gl]\n"
    "one frame of a \".db\" scene (640x480, 16 bits, the software path by default) into a PNG or\n"
    "a TGA picture, by the extension; prints the pixels' hash\n";

// Hashes only the visible bytes of each row, 1280 for 640 pixels of 16 bits, so padding between
// rows cannot change the result. Changing the order of the XOR and the multiplication, or of the
// rows, would change the printed hashes.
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
  if (tools::HasExtension(path, ".tga")) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return TgaReader::WriteTga(out, image) && out.good();
  }
  // The PNG writer is given 32-bit pixels, so both depths are converted to 0x00RRGGBB in a buffer
  // first; the TGA branch passes the image on as it is.
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t p;
      if (image.BytesPerPixel() == 2) {
        const uint16_t v = reinterpret_cast<const uint16_t*>(image.Row(int(y)))[x];
        // Moves the 5, 6 and 5 bits of a pixel to the top of their 8-bit channels and leaves the
        // low bits zero, so white 0xFFFF becomes 0xF8FCF8, not 0xFFFFFF.
        p = uint32_t((v >> 11) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3);
      } else {
        p = reinterpret_cast<const uint32_t*>(image.Row(int(y)))[x] & 0xFFFFFF;
      }
      pixels[size_t(y) * image.width + x] = p;
    }
  return host::WritePng(path, pixels.data(), int(image.width), int(image.height),
                        int(image.width * 4));
}

// Why the engine refuses a scene: the ".db" reader's reason, read again.
std::string SceneRefusal(const std::string& path) {
  std::string bytes;
  if (!tools::ReadInputFile("render_db", path, bytes)) return "it cannot be read";
  std::istringstream in(std::move(bytes));
  try {
    // The scene is thrown away at once; only the exception's text matters. If the reader accepts
    // the file, the refusal came from a later step, which the last return reports.
    DbScene().Load(in);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "its meshes or textures cannot be set up";
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("render_db", kUsage);
  if (!args.Parse(argc, argv,
                  {{"--size", tools::OptionSpec::kValue},
                   {"--bits", tools::OptionSpec::kValue},
                   {"--device", tools::OptionSpec::kValue}}))
    return args.Status();
  const std::vector<std::string>& o = args.Operands();
  if (o.size() != 2) return args.Usage();
  const std::string out = o[1];
  if (!tools::HasExtension(out, ".png") && !tools::HasExtension(out, ".tga"))
    return args.Bad(out + ": render_db writes PNG (.png) or TGA (.tga) pictures");
  int width = 640, height = 480;
  if (const std::string* size = args.Value("--size")) {
    char tail = 0;
    // The extra %c catches trailing text: "640x480" converts two items, "640x480p" three and "640"
    // one, so only exactly two pass.
    if (std::sscanf(size->c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 1 ||
        height < 1 || width > 4096 || height > 4096)
      return args.Bad("--size takes WxH, each from 1 to 4096, not '" + *size + "'");
  }
  int bits = 16;
  if (!args.Number("--bits", 16, 32, bits)) return 2;
  // Number only limits the range, so values between the two, such as 24, are turned down here.
  if (bits != 16 && bits != 32) return args.Bad("--bits takes 16 or 32");
  std::string device = "soft";
  if (!args.Choice("--device", {"soft", "gl"}, device)) return 2;
  const bool gl = device == "gl";
  if (!tools::CheckInputFile("render_db", o[0])) return 1;
  // A bare "room.db" has no parent path; the absolute path supplies the folder, which the "db"
  // test below needs.
  const std::filesystem::path file = std::filesystem::absolute(o[0]);

  // A file in a "db" folder is read as the data root's "db\NAME"; its textures from "tga\".
  authoring::CWorldDeviceHost host(width, height, bits);
  std::string why;
  if (gl && !host.Open("llvmpipe", nullptr, why)) {
    std::fprintf(stderr, "render_db: no OpenGL device: %s\n", why.c_str());
    // Status 3 sets a missing OpenGL device apart from bad options (2) and from files that fail
    // (1).
    return 3;
  }
  const std::filesystem::path folder = file.parent_path();
  std::string name = file.filename().string();
  // The folder's case does not matter. /data/db/room.db gives the root /data and the name
  // db\room.db; /data/maps/room.db gives the root /data/maps and the name room.db. The root must
  // be set before CreateScene looks for the name.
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
  {
    // The inner block ends the log's life once the scene has been created, ahead of the refusal
    // message.
    authoring::CEngineLogText log;  // the engine's words stay off standard error
    scene = world.CreateScene("scene", name);
  }
  if (!scene) {
    std::fprintf(stderr, "render_db: %s: the engine refuses the scene: %s\n", file.string().c_str(),
                 SceneRefusal(file.string()).c_str());
    return 1;
  }
  CImage& back = host.BackBuffer();
  host.Clear(CColor(0));
  // The lights are added before the frame begins, and the drawing has to stay between BeginFrame
  // and EndFrame.
  scene->AddLights();
  world.BeginFrame();
  scene->Draw(0);
  world.EndFrame();
  CImageLockScope lock;
  // The lock lasts until the function returns, because both WritePicture and the hash below read
  // the rows.
  lock.Add(back, CImage::kLockRead);
  if (!WritePicture(out, back)) {
    std::fprintf(stderr, "render_db: %s: cannot write\n", out.c_str());
    return 1;
  }
  // The hash is taken from the back buffer, not from the file, so the expansion to 8-bit channels
  // for PNG has no part in it. It is printed only once the picture has been written.
  std::printf("%dx%d %d bits hash %016llx\n", width, height, bits,
              static_cast<unsigned long long>(Fnv1a(back)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("render_db", argc, argv, Run); }
