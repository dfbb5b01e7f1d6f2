// The demo's movie: moving pictures coded as "IX", a tone coded as APC, two subtitle cues.
#include "authoring/DemoMovieWriter.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "authoring/ApcWriter.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"

namespace authoring {

namespace {

namespace fs = std::filesystem;

// A sunset over the sea: the sun goes down, the waves move.
std::vector<uint32_t> DemoPicture(int frame) {
  const int w = kDemoMovieWidth, h = kDemoMovieHeight;
  std::vector<uint32_t> p(size_t(w) * h);
  const int sunX = w / 2, sunY = 60 + frame, horizon = 150;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r, g, b;
      if (y < horizon) {
        r = 255 - y / 2, g = 120 + y / 3, b = 80 + y / 4;
        const int dx = x - sunX, dy = y - sunY;
        if (dx * dx + dy * dy < 30 * 30) r = 255, g = 220, b = 90;
      } else {
        const double wave = std::sin((x + 3 * frame) * 0.08 + y * 0.3);
        r = 30, g = 60 + int(20 * wave), b = 120 + int(30 * wave);
      }
      p[size_t(y) * w + x] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
  return p;
}

bool WriteFile(const fs::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out && error) *error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

fs::path CommonPath(const std::string& root, const char* name) {
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  return fs::path(root) / "CMN" / "CMN" / relative;
}

}  // namespace

// The subtitles are a source of the demo: txt/Demo.srt of the demo folder.
bool ReadDemoSubtitles(std::string& text, std::string* error) {
  const fs::path path = fs::path(DemoSourceFolder()) / "txt" / "Demo.srt";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "demo source missing: " + path.string();
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteDemoMovie(const std::string& root, std::string* error) {
  HnmMovieSpec movie;
  movie.width = kDemoMovieWidth;
  movie.height = kDemoMovieHeight;
  movie.rateDivisor = 8;  // 25 frames a second
  IxClipEncoder encoder(kDemoMovieWidth, kDemoMovieHeight, 70);
  for (int f = 0; f < kDemoMovieFrames; ++f)
    movie.frames.push_back({{HnmChunkSpec{"IX", 0, encoder.Encode(DemoPicture(f).data())}}});
  const int rate = 22050;
  std::vector<int16_t> samples(size_t(rate) * 3);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(5000 * std::sin(double(i) * 2 * 3.14159265 * 330 / rate));
  const std::vector<uint8_t> apc = BuildApc(samples, 1, rate);
  AddHnmSound(movie, apc, HnmSoundBlockSize(apc, movie.rateDivisor));
  const std::vector<uint8_t> bytes = BuildHnm(movie);
  std::string subtitles;
  const std::string movieBytes(bytes.begin(), bytes.end());
  if (!ReadDemoSubtitles(subtitles, error) ||
      !WriteFile(CommonPath(root, kDemoMovieFile), movieBytes, error) ||
      !WriteFile(CommonPath(root, kDemoSubtitleFile), subtitles, error))
    return false;
  for (const char* logo : kDemoLogoFiles)
    if (!WriteFile(CommonPath(root, logo), movieBytes, error)) return false;
  const fs::path list = CommonPath(root, "INS\\Install.ins");
  std::ofstream out(list, std::ios::binary | std::ios::app);
  out << "AddFile(\"" << kDemoMovieFile << "\",255,0)\n"
      << "AddFile(\"" << kDemoSubtitleFile << "\",255,0)\n";
  for (const char* logo : kDemoLogoFiles) out << "AddFile(\"" << logo << "\",255,0)\n";
  out.close();
  if (!out && error) *error = "cannot write " + list.string();
  return static_cast<bool>(out);
}

}  // namespace authoring
