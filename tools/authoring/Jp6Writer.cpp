// The JP6 fixture writer and the generated test cube.
#include "authoring/Jp6Writer.h"

#include <cstdlib>

#include "host/Jpeg.h"

namespace authoring {
namespace {

using namespace Vorngen;

// Assembles a cube file by reserving the header, appending the faces in slot order while noting
// their offsets, sizes and flags, and then writing the header over the reserved bytes. CubeFixture
// supplies input for BuildJp6 by painting each face and coding it as a JPEG.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// The length word counts itself and the data but not the tag, so 100 bytes of data store 104; a
// nonzero lengthDelta makes it disagree with the data that follows.
void AppendChunk(std::string& out, const std::string& tag, const std::vector<uint8_t>& data,
                 int64_t lengthDelta = 0) {
  const size_t at = out.size();
  out.append(8, '\0');
  for (size_t i = 0; i < tag.size() && i < 4; ++i) out[at + i] = tag[i];
  Put32(out, at + 4,
        static_cast<uint32_t>(int64_t{4} + static_cast<int64_t>(data.size()) + lengthDelta));
  out.append(data.begin(), data.end());
}

// The cube face each file slot holds, as the format defines it (written out here rather than
// taken from the reader's tables, so that fixtures check them): entries of the 0x20000 and
// 0x20001 layouts, positions of the 0x10000 one.
int CubeFaceOfSlot(uint32_t format, int slot) {
  static constexpr int kCurrent[kJp6FaceCount] = {1, 3, 0, 4, 5, 2};
  static constexpr int kOld[kJp6FaceCount] = {2, 3, 4, 5, 0, 1};
  return format == kJp6FormatOld ? kOld[slot] : kCurrent[slot];
}

}  // namespace

std::string BuildJp6(const Jp6Fixture& f) {
  JP6Header h;
  h.format = f.format;
  h.faceWidth = f.faceWidth;
  h.faceHeight = f.faceHeight;
  // A zero width takes both dimensions from the JPEG of face 0, replacing any height given; if
  // that header can't be read, the fixture's values stay.
  if (!h.faceWidth && !f.faces[0].jpeg.empty()) {
    int w = 0, hh = 0;
    if (host::ReadJpegHeader(f.faces[0].jpeg.data(), f.faces[0].jpeg.size(), w, hh)) {
      h.faceWidth = static_cast<uint16_t>(w);
      h.faceHeight = static_cast<uint16_t>(hh);
    }
  }
  const bool old = f.format == kJp6FormatOld;
  std::string out(old ? kJp6OldHeaderSize : kJp6HeaderSize, '\0');
  for (int slot = 0; slot < kJp6FaceCount; ++slot) {
    const Jp6FaceContent& face = f.faces[CubeFaceOfSlot(f.format, slot)];
    JP6FaceEntry& e = h.entries[slot];
    e.offset = static_cast<uint32_t>(out.size());
    // Besides the content flags, each entry carries a bit for its slot: slot 2 adds 4.
    e.flags = kJp6HasJpeg | 1u << slot;
    // Only formats with the low bit set wrap their contents in tagged chunks; the others hold the
    // bare JPEG, and depth and alpha are left out.
    if (f.format & 1) {
      AppendChunk(out, face.jpegTag, face.jpeg, face.jpegLengthDelta);
      if (!face.depth.empty()) {
        AppendChunk(out, "ZBF", face.depth);
        e.flags |= kJp6HasDepth;
      }
      // Ready-made runs win over plain alpha, which is encoded here.
      if (!face.alphaRuns.empty() || !face.alpha.empty()) {
        AppendChunk(out, "AL",
                    face.alphaRuns.empty() ? EncodeAlphaRuns(face.alpha.data(), face.alpha.size())
                                           : face.alphaRuns);
        e.flags |= kJp6HasAlpha;
      }
    } else {
      out.append(face.jpeg.begin(), face.jpeg.end());
    }
    e.size = static_cast<uint32_t>(out.size()) - e.offset;
  }
  // Runs after the entries are filled and before they are written, so its changes reach the file;
  // the old layout takes only the format and the offsets from them.
  if (f.editHeader) f.editHeader(h);
  if (old) {
    // The explicit length keeps the zero byte, at which a plain C string would end.
    out.replace(0, 4, std::string("JP6\0", 4));
    Put32(out, 4, h.format);
    for (int i = 0; i < kJp6FaceCount; ++i) Put32(out, 16 + 4 * i, h.entries[i].offset);
  } else {
    uint8_t bytes[kJp6HeaderSize];
    SerializeJp6Header(h, bytes);
    out.replace(0, kJp6HeaderSize, reinterpret_cast<const char*>(bytes), kJp6HeaderSize);
  }
  return out;
}

std::vector<uint8_t> CubeFacePixels(int face, int size) {
  static const uint8_t kColors[kJp6FaceCount][3] = {
      {40, 40, 220}, {40, 200, 40}, {220, 60, 40}, {40, 200, 220}, {200, 40, 200}, {220, 220, 40}};
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 3];
      const bool grid = (x % 32) < 2 || (y % 32) < 2;
      for (int c = 0; c < 3; ++c) {
        // Brightness rises to the right and downwards: a channel of 220 starts at 110 in the top
        // left corner and reaches 266 at the bottom right of a 256-pixel face, hence the cap at
        // 255.
        const int shade = kColors[face][c] * (128 + 127 * x / size) / 255 + 48 * y / size;
        p[c] = grid ? static_cast<uint8_t>(255 - kColors[face][c])
                    : static_cast<uint8_t>(shade > 255 ? 255 : shade);
      }
    }
  return pixels;
}

std::vector<uint8_t> CubeFaceJpeg(int face, int size, int quality) {
  const std::vector<uint8_t> pixels = CubeFacePixels(face, size);
  std::vector<uint8_t> jpeg;
  if (!host::EncodeJpegBgr24(pixels.data(), size, size, 0, quality, jpeg, true)) std::abort();
  return jpeg;
}

Jp6Fixture CubeFixture(int size, uint32_t format) {
  Jp6Fixture f;
  f.format = format;
  // Filled by cube face, not by file slot; BuildJp6 does the reordering.
  for (int k = 0; k < kJp6FaceCount; ++k) f.faces[k].jpeg = CubeFaceJpeg(k, size);
  return f;
}

}  // namespace authoring
