// BMP reader: header checks, colour tables and pixel rows.
#include "image/BmpReader.h"

#include <cstdio>
#include <fstream>

#include "host/ByteReader.h"
#include "platform/DebugLog.h"

namespace Vorngen {
namespace BmpReader {
namespace {

// Turns the bytes of a BMP into a flat array of 32-bit pixels, or extracts its colour table alone.
// ReadFile loads a file whole and hands it to Read. Read and ReadColorTable both begin with
// ReadHeader, whose size checks the later reads at fixed offsets rely on. Read then settles the
// channel masks, the colour table and the row size, and checks that the pixel rows lie within the
// bytes before it decodes any of them.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitFields = 3;
constexpr size_t kMaxFileBytes = size_t{256} << 20;

struct Header {
  uint32_t pixelOffset = 0;
  uint32_t infoSize = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
};

bool Fail(const char* what) {
  LogMessage("Erreur( BmpReader \\ Read ):%s\n", what);
  return false;
}

bool ReadHeader(const uint8_t* data, size_t size, Header& h) {
  if (size < kFileHeaderBytes + kInfoHeaderBytes) return Fail("fichier trop court");
  if (data[0] != 'B' || data[1] != 'M') return Fail("signature BM absente");
  h.pixelOffset = host::Le32(data + 10);
  const uint8_t* info = data + kFileHeaderBytes;
  h.infoSize = host::Le32(info);
  // The subtraction cannot wrap, as the first check guarantees at least 54 bytes.
  if (h.infoSize < kInfoHeaderBytes || h.infoSize > size - kFileHeaderBytes)
    return Fail("en-tete d'information invalide");
  h.width = static_cast<int32_t>(host::Le32(info + 4));
  h.height = static_cast<int32_t>(host::Le32(info + 8));
  h.bitCount = host::Le16(info + 14);
  h.compression = host::Le32(info + 16);
  h.colorsUsed = host::Le32(info + 32);
  return true;
}

// The colour table follows the information header (and the masks of a 40-byte bit-field one).
size_t TableStart(const Header& h) {
  size_t start = kFileHeaderBytes + h.infoSize;
  // The table starts at 14 + 40 = 54, or at 66 after three 4-byte masks; a longer header already
  // counts its masks in infoSize.
  if (h.compression == kBiBitFields && h.infoSize == kInfoHeaderBytes) start += 12;
  return start;
}

// Entries of the colour table the header announces, cut to what the bytes hold.
size_t ColorCount(const Header& h, size_t size) {
  size_t wanted = h.bitCount <= 8 ? (h.colorsUsed ? h.colorsUsed : size_t{1} << h.bitCount) : 0;
  if (wanted > 256) wanted = 256;
  const size_t start = TableStart(h);
  // An 8-bit file of 454 bytes with its table at 54 holds (454 - 54) / 4 = 100 entries, so 100 are
  // read and not 256.
  const size_t held = start < size ? (size - start) / 4 : 0;
  return wanted < held ? wanted : held;
}

void ReadColors(const uint8_t* data, const Header& h, size_t count, std::vector<uint32_t>& out) {
  out.resize(count);
  const uint8_t* p = data + TableStart(h);
  for (size_t i = 0; i < count; ++i, p += 4)
    out[i] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

int LowBit(uint32_t mask) {
  int n = 0;
  // Testing the mask itself ends the loop for 0, which has no set bit to find.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++n;
  }
  return n;
}

// One channel widened to 8 bits, its top aligned and the low bits zero.
uint32_t Channel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  const int shift = LowBit(mask);
  uint32_t bits = mask >> shift;
  int width = 0;
  while (bits & 1) {
    bits >>= 1;
    ++width;
  }
  // Only the run that starts at the lowest bit counts: a mask with gaps keeps its first run.
  const uint32_t run = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
  const uint32_t v = ((value & mask) >> shift) & run;
  // Five bits move up by 3, so 31 becomes 248, not 255; ten bits move down by 2, so 1023 becomes
  // 255.
  return width >= 8 ? v >> (width - 8) : v << (8 - width);
}

}  // namespace

bool ReadColorTable(const uint8_t* data, size_t size, std::vector<uint32_t>& colors) {
  colors.clear();
  Header h;
  if (!ReadHeader(data, size, h)) return false;
  if (h.bitCount > 8) return Fail("image sans table de couleurs");
  ReadColors(data, h, ColorCount(h, size), colors);
  return true;
}

bool Read(const uint8_t* data, size_t size, CBmpImage& image) {
  // Cleared first and filled only after the last check, so a failure leaves an empty image.
  image = CBmpImage();
  Header h;
  if (!ReadHeader(data, size, h)) return false;
  const bool topDown = h.height < 0;
  // Widened before negating, because the negated lowest int32_t does not fit in 32 bits.
  const int64_t height = topDown ? -int64_t{h.height} : h.height;
  if (h.width <= 0 || height <= 0 || h.width > kMaxDimension || height > kMaxDimension)
    return Fail("dimensions invalides");
  const uint16_t bits = h.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail("profondeur non geree");
  if (h.compression != kBiRgb && !(h.compression == kBiBitFields && (bits == 16 || bits == 32)))
    return Fail("compression non geree");

  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  if (h.compression == kBiBitFields) {
    // A longer header keeps its masks at this same offset, 54, so one read serves both layouts.
    const uint8_t* m = data + kFileHeaderBytes + kInfoHeaderBytes;  // after the 40-byte part
    if (size < kFileHeaderBytes + kInfoHeaderBytes + 12) return Fail("masques absents");
    for (int i = 0; i < 3; ++i) masks[i] = host::Le32(m + 4 * i);
  }
  std::vector<uint32_t> colors;
  ReadColors(data, h, ColorCount(h, size), colors);
  if (bits <= 8 && colors.empty()) return Fail("table de couleurs absente");

  // Rows are padded to 4 bytes: 3 pixels of 24 bits make 72 bits, and (72 + 31) / 32 * 4 = 12
  // bytes.
  const size_t rowBytes = (static_cast<size_t>(h.width) * bits + 31) / 32 * 4;
  // The offset is tested first so that the subtraction cannot wrap; the dimension limit keeps the
  // product within size_t.
  if (h.pixelOffset > size || rowBytes * static_cast<size_t>(height) > size - h.pixelOffset)
    return Fail("pixels tronques");

  image.width = h.width;
  image.height = static_cast<int>(height);
  image.bitCount = bits;
  image.colors = colors;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const int fileRow = topDown ? y : image.height - 1 - y;
    const uint8_t* row = data + h.pixelOffset + rowBytes * static_cast<size_t>(fileRow);
    uint32_t* out = &image.pixels[static_cast<size_t>(y) * image.width];
    for (int x = 0; x < image.width; ++x) {
      uint32_t v = 0;
      if (bits <= 8) {
        const size_t bit = static_cast<size_t>(x) * bits;
        // The leftmost pixel sits in the high bits: at 4 bits, x = 1 starts at bit 4 and shifts by
        // 8 - 4 - 4 = 0, taking the low half of byte 0.
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past a shortened table gives black.
        v = index < colors.size() ? colors[index] : 0;
      } else if (bits == 24) {
        const uint8_t* p = row + 3 * static_cast<size_t>(x);
        v = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      } else {
        const uint32_t raw = bits == 16 ? host::Le16(row + 2 * static_cast<size_t>(x))
                                        : host::Le32(row + 4 * static_cast<size_t>(x));
        v = Channel(raw, masks[0]) << 16 | Channel(raw, masks[1]) << 8 | Channel(raw, masks[2]);
      }
      out[x] = v;
    }
  }
  return true;
}

bool ReadFile(const std::string& path, CBmpImage& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogMessage("Erreur( BmpReader \\ ReadFile ):Impossible d'ouvrir %s\n", path.c_str());
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  // tellg gives -1 on failure, so that is refused here too, before the buffer is allocated.
  if (length < 0 || static_cast<uint64_t>(length) > kMaxFileBytes)
    return Fail("fichier trop grand");
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return Fail("lecture impossible");
  return Read(bytes.data(), bytes.size(), image);
}

}  // namespace BmpReader
}  // namespace Vorngen
