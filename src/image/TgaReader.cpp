// TGA reading and writing: header checks, colour maps, raw and bounded run-length decoding.
#include "image/TgaReader.h"

#include <algorithm>
#include <cstring>

#include "host/ByteReader.h"
#include "image/ImageCopy.h"
#include "platform/DebugLog.h"

namespace Vorngen {
namespace TgaReader {
namespace {

// The byte source of a reader: a standard stream or a C file.
class Source {
 public:
  // Lets a reader be destroyed through a Source reference or pointer whatever its kind.
  virtual ~Source() = default;
  // False when fewer than n bytes were there (those that were are stored).
  virtual bool Read(void* to, size_t n) = 0;
  // Moves forward by reading and discarding, because a Source has no seek; this also works on
  // input that cannot seek. A skip of 1300 bytes takes chunks of 512, 512 and 276, and a skip of 0
  // succeeds without reading.
  bool Skip(size_t n) {
    uint8_t scratch[512];
    while (n > 0) {
      size_t chunk = std::min(n, sizeof scratch);
      if (!Read(scratch, chunk)) return false;
      n -= chunk;
    }
    return true;
  }
};

class StreamSource : public Source {
 public:
  explicit StreamSource(std::istream& in) : m_in(in) {}
  bool Read(void* to, size_t n) override {
    m_in.read(static_cast<char*>(to), static_cast<std::streamsize>(n));
    // A short read leaves gcount below n, so the count alone tells success from truncation.
    return static_cast<size_t>(m_in.gcount()) == n;
  }

 private:
  // Borrowed: the stream must outlive this object, which the public functions ensure by making the
  // source on their own stack.
  std::istream& m_in;
};

class FileSource : public Source {
 public:
  explicit FileSource(std::FILE* in) : m_in(in) {}
  // A null file fails each read, even one of 0 bytes, so callers report it as truncated input.
  bool Read(void* to, size_t n) override { return m_in && std::fread(to, 1, n, m_in) == n; }

 private:
  std::FILE* m_in;
};

// Points at the string literals passed to Fail, so nothing is owned or freed. Each thread has its
// own, and a later success does not clear it.
thread_local const char* g_refusal = "";

// The log keeps the engine's words; the refusal is for the tools.
bool Fail(const char* logged, const char* refusal) {
  // The constant false result lets a caller log, record the reason and leave in one return
  // statement.
  LogMessage("TgaReader : %s", logged);
  g_refusal = refusal;
  return false;
}

bool IsColorMapped(const TgaHeader& h) { return h.imageType == 1 || h.imageType == 9; }
bool IsRunLength(const TgaHeader& h) { return h.imageType == 9 || h.imageType == 10; }
// Serves both pixel depths and colour-map entry sizes; CheckHeader narrows it further for index
// depths.
bool ValidDepth(int bits) {
  return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}
// Rounds up to whole bytes, so 15-bit entries take 2 bytes.
uint32_t EntryBytes(const TgaHeader& h) { return (h.colorMapEntrySize + 7u) / 8u; }

// On success the source stands at the colour map for colour-mapped types and at the first pixel
// for the others, which is where ReadPaletteFrom and ReadPixelsFrom expect it.
bool ReadHeaderFrom(Source& in, TgaHeader& h) {
  uint8_t b[kHeaderBytes];
  if (!in.Read(b, sizeof b)) return Fail("en-tête tronqué", "the header is cut short");
  h.idLength = b[0];
  h.colorMapType = b[1];
  h.imageType = b[2];
  // Fields are decoded one by one from the byte buffer, since the struct's padding need not match
  // the packed layout of the file.
  h.firstEntry = host::Le16(b + 3);
  h.colorMapLength = host::Le16(b + 5);
  h.colorMapEntrySize = b[7];
  h.xOrigin = host::Le16(b + 8);
  h.yOrigin = host::Le16(b + 10);
  h.width = host::Le16(b + 12);
  h.height = host::Le16(b + 14);
  h.pixelDepth = b[16];
  h.descriptor = b[17];
  // The checks come before the skips, so an unsupported header is refused without reading further.
  if (!CheckHeader(h)) return false;
  if (h.idLength && !in.Skip(h.idLength))
    return Fail("identifiant tronqué", "the image ID is cut short");
  // A true-colour file may still carry a colour map; its pixels follow it.
  if (!IsColorMapped(h) && h.colorMapType == 1 &&
      !in.Skip(size_t{h.colorMapLength} * EntryBytes(h)))
    return Fail("table de couleurs tronquée", "the colour map is cut short");
  return true;
}

bool ReadPaletteFrom(Source& in, const TgaHeader& h, CImage& palette) {
  if (!IsColorMapped(h)) return true;
  // The entry size must match exactly because the map is read straight into the palette's memory,
  // with no conversion.
  const uint32_t e = palette.BytesPerPixel();
  if (!palette.pixels || e == 0 || e != EntryBytes(h))
    return Fail("palette absente ou de mauvais format",
                "the palette is missing or of another format");
  // Entries are written as one block, so further rows count only when no gap lies between them: a
  // 16 x 16 palette holds 256 entries with a pitch of 16, but counts as 16 with a pitch of 20.
  uint64_t capacity = palette.height == 1 || palette.pitch == static_cast<int>(palette.width)
                          ? uint64_t{palette.width} * palette.height
                          : palette.width;
  // The first test keeps the subtraction below from wrapping, the second keeps the read inside the
  // palette. Both are needed here because a caller can pass a header that never went through
  // CheckHeader.
  if (h.firstEntry > h.colorMapLength || capacity < h.colorMapLength)
    return Fail("table de couleurs plus grande que la palette",
                "its colour map is larger than the palette");
  // With a length of 256 and a first entry of 16, 240 entries are read and stored from index 16
  // on; entries 0 to 15 are left as they were.
  size_t bytes = static_cast<size_t>(h.colorMapLength - h.firstEntry) * e;
  if (!in.Read(palette.pixels + size_t{h.firstEntry} * e, bytes))
    return Fail("table de couleurs tronquée", "the colour map is cut short");
  return true;
}

// Fills the image from the source's current position, so header and colour map must have been
// consumed before.
bool ReadPixelsFrom(Source& in, const TgaHeader& h, CImage& image) {
  if (h.imageType != 1 && h.imageType != 2 && !IsRunLength(h))
    return Fail("type d'image non pris en charge", "its image type is not supported");
  const uint32_t p = PixelBytes(h), w = h.width, rows = h.height;
  // A larger image is accepted; only its first w columns and first h.height rows are written.
  if (!image.pixels || image.width < w || image.height < rows || image.BytesPerPixel() != p)
    return Fail("image de destination trop petite ou de mauvais format",
                "the destination image is too small or of another format");
  // Without this return, a width of 0 would keep put from ever reaching a row end, and 0 rows
  // would make the row index wrap.
  if (w == 0 || rows == 0) return true;
  const bool topDown = (h.descriptor & 0x20) != 0;
  // Maps file order to image order: in a bottom-up file of 4 rows, file row 0 goes to image row 3.
  auto row = [&](uint32_t fileRow) {
    return image.Row(static_cast<int>(topDown ? fileRow : rows - 1 - fileRow));
  };
  const size_t rowBytes = size_t{w} * p;

  if (!IsRunLength(h)) {
    // Reads row by row because the image's rows may be wider than the file's, which are packed.
    for (uint32_t r = 0; r < rows; ++r)
      if (!in.Read(row(r), rowBytes)) return Fail("pixels tronqués", "the pixels are cut short");
    return true;
  }

  // Packets run on across row ends; a packet that runs past the last pixel is cut there.
  uint32_t x = 0, r = 0;
  uint8_t* out = row(0);
  // Stores one pixel and steps to the next place. The row pointer is renewed only while rows
  // remain, since row(rows) would lie outside the image; the loops below test r < rows before each
  // call.
  auto put = [&](const uint8_t* pixel) {
    std::memcpy(out + size_t{x} * p, pixel, p);
    if (++x == w) {
      x = 0;
      if (++r < rows) out = row(r);
    }
  };
  // Room for the longest packet, 128 pixels, at 4 bytes each.
  uint8_t packet[128 * 4];
  while (r < rows) {
    uint8_t head;
    if (!in.Read(&head, 1))
      return Fail("pixels compressés tronqués", "the run-length pixels are cut short");
    // The low seven bits hold the count less one, the top bit the kind: 0x83 repeats one stored
    // pixel 4 times, 0x03 is followed by 4 separate pixels.
    const uint32_t n = (head & 0x7Fu) + 1;
    if (head & 0x80) {
      if (!in.Read(packet, p))
        return Fail("pixels compressés tronqués", "the run-length pixels are cut short");
      for (uint32_t i = 0; i < n && r < rows; ++i) put(packet);
    } else {
      // The whole packet is consumed even when the picture ends inside it.
      if (!in.Read(packet, size_t{n} * p))
        return Fail("pixels compressés tronqués", "the run-length pixels are cut short");
      for (uint32_t i = 0; i < n && r < rows; ++i) put(packet + size_t{i} * p);
    }
  }
  return true;
}

}  // namespace

// Each test guards later arithmetic or allocation, so the readers can size buffers from a header
// that passed.
bool CheckHeader(const TgaHeader& h) {
  if (h.imageType != 1 && h.imageType != 2 && h.imageType != 9 && h.imageType != 10)
    return Fail("type d'image non pris en charge", "its image type is not supported");
  if (!ValidDepth(h.pixelDepth))
    return Fail("profondeur de pixel non prise en charge", "its pixel depth is not supported");
  // The limit keeps the largest picture, 8192 x 8192 at 4 bytes a pixel, to 268435456 bytes.
  if (h.width == 0 || h.height == 0 || h.width > kMaxDimension || h.height > kMaxDimension)
    return Fail("dimensions invalides", "its width or height is 0 or above 8192");
  if (h.colorMapType > 1)
    return Fail("type de table de couleurs invalide", "its colour-map type is invalid");
  if (IsColorMapped(h)) {
    if (h.colorMapType != 1 || !ValidDepth(h.colorMapEntrySize))
      return Fail("table de couleurs absente ou invalide", "its colour map is missing or invalid");
    // 24 and 32 bits pass ValidDepth but are refused as index depths.
    if (h.pixelDepth != 8 && h.pixelDepth != 15 && h.pixelDepth != 16)
      return Fail("profondeur d'index non prise en charge",
                  "its colour-index depth is not supported");
    // A first entry equal to the length passes; the file then supplies no entries.
    if (h.colorMapLength == 0 || h.firstEntry > h.colorMapLength)
      return Fail("table de couleurs invalide", "its colour map is invalid");
  }
  return true;
}

// The temporary source keeps no position of its own: the stream does, so a following ReadPalette
// or ReadPixels on the same stream carries on after the header.
bool ReadHeader(std::istream& in, TgaHeader& header) {
  StreamSource s(in);
  return ReadHeaderFrom(s, header);
}

bool ReadHeader(std::FILE* in, TgaHeader& header) {
  FileSource s(in);
  return ReadHeaderFrom(s, header);
}

CPixelFormat GetImageFormat(const TgaHeader& h) {
  switch (h.pixelDepth) {
    case 8:
      return CPixelFormat(kFormatPalette8);
    case 15:
    case 16:
      return CPixelFormat(h.colorMapType ? kFormatPalette16 : kFormatR5G5B5);
    case 24:
      return CPixelFormat(kFormatR8G8B8);
    case 32:
      return CPixelFormat(kFormatA8R8G8B8);
    default:
      return CPixelFormat();
  }
}

CPixelFormat GetPaletteFormat(const TgaHeader& h) {
  switch (h.colorMapEntrySize) {
    case 8:
      return CPixelFormat(kFormatR3G3B2);
    case 15:
    case 16:
      return CPixelFormat(kFormatR5G5B5);
    case 24:
      return CPixelFormat(kFormatR8G8B8);
    case 32:
      return CPixelFormat(kFormatA8R8G8B8);
    default:
      return CPixelFormat();
  }
}

bool ReadPalette(std::istream& in, const TgaHeader& header, CImage& palette) {
  StreamSource s(in);
  return ReadPaletteFrom(s, header, palette);
}

bool ReadPixels(std::istream& in, const TgaHeader& header, CImage& image) {
  StreamSource s(in);
  return ReadPixelsFrom(s, header, image);
}

bool ReadPixels(std::FILE* in, const TgaHeader& header, CImage& image) {
  FileSource s(in);
  return ReadPixelsFrom(s, header, image);
}

bool ReadImage(std::istream& in, CImage& image) {
  TgaHeader header;
  return ReadHeader(in, header) && ReadPixels(in, header, image);
}

// The && chain follows the file's order of header, map and pixels, and stops at the first failure.
bool ReadImageWithPalette(std::istream& in, CImage& image, CImage& palette) {
  TgaHeader header;
  return ReadHeader(in, header) && ReadPalette(in, header, palette) &&
         ReadPixels(in, header, image);
}

bool LoadImage(std::istream& in, CMipImage& image, CMipImage& palette) {
  TgaHeader h;
  if (!ReadHeader(in, h)) return false;
  const uint64_t pixels = uint64_t{h.width} * h.height, p = PixelBytes(h);
  // The smallest size the pixels can have: run-length data needs at least one packet of 1 + p
  // bytes per 128 pixels. For 640 x 480 at 24 bits that is 2400 packets or 9600 bytes, against
  // 921600 raw.
  uint64_t need = IsRunLength(h) ? (pixels + 127) / 128 * (1 + p) : pixels * p;
  if (IsColorMapped(h))
    need += static_cast<uint64_t>(h.colorMapLength - h.firstEntry) * EntryBytes(h);
  const std::streampos here = in.tellg();
  if (here != std::streampos(-1) && in.seekg(0, std::ios::end)) {
    const std::streampos end = in.tellg();
    // Goes back to just after the header, where the map or pixels start.
    in.seekg(here);
    if (end - here < static_cast<std::streamoff>(need))
      return Fail("fichier tronqué",
                  "the file is cut short: it ends before the pixels its header declares");
  }
  // A failed seek sets failbit, which would make all later reads fail. Dropping that bit alone
  // lets an unseekable stream be read on, while badbit and eofbit stay.
  in.clear(in.rdstate() & ~std::ios::failbit);
  if (!image.Create(h.width, h.height, GetImageFormat(h))) return false;
  if (IsColorMapped(h)) {
    if (!palette.Create(h.colorMapLength, 1, GetPaletteFormat(h))) return false;
  } else {
    // An empty palette is how the code below, and LoadArgb, recognise a picture without a colour
    // map.
    palette.Destroy();
  }
  CImageLockScope locks;
  locks.Add(image, CImage::kLockWrite);
  if (palette.pixels) {
    locks.Add(palette, CImage::kLockWrite);
    // The file supplies the entries from the first one on; those below it are black.
    std::memset(palette.pixels, 0, size_t{h.firstEntry} * palette.BytesPerPixel());
  }
  return ReadPalette(in, h, palette) && ReadPixels(in, h, image);
}

bool LoadArgb(std::istream& in, CMipImage& color) {
  CMipImage image, palette;
  if (!LoadImage(in, image, palette)) return false;
  if (palette.pixels && image.format.bitsPerPixel != 8)
    return Fail("indices de 16 bits, impossibles à convertir",
                "its 16-bit colour indices cannot be converted");
  if (!color.Create(image.width, image.height, CPixelFormat(kFormatA8R8G8B8))) return false;
  if (!palette.pixels) {
    CopyImage(color, image);
    return true;
  }
  // A full 256 entries give each 8-bit index an entry, however short the file's map is.
  CMipImage entries(256, 1, CPixelFormat(kFormatA8R8G8B8));
  if (!entries.pixels) return false;
  const uint32_t kOpaqueBlack = 0xFF000000;
  for (uint32_t i = 0; i < entries.width; ++i)
    std::memcpy(entries.pixels + 4 * i, &kOpaqueBlack, 4);
  // Must follow the fill: the file's entries replace the black ones, and with a map of 16 entries,
  // 16 to 255 stay opaque black.
  CopyImage(entries, palette);
  CopyPalettedImage(color, image, entries);
  return true;
}

bool WriteTga(std::ostream& out, CImage& source) {
  // The header stores each dimension in 16 bits.
  if (source.width == 0 || source.height == 0 || source.width > 0xFFFF || source.height > 0xFFFF)
    return Fail("dimensions impossibles à écrire", "the image's size cannot be written");
  const bool wide = source.format.bitsPerPixel >= 24;
  CMipImage converted(source.width, source.height,
                      CPixelFormat(wide ? kFormatA8R8G8B8 : kFormatR5G5B5));
  if (!converted.pixels) return false;
  std::memset(converted.pixels, 0,
              size_t{source.width} * source.height * converted.BytesPerPixel());
  CopyImage(converted, source);

  const uint8_t bits = wide ? 32 : 16;
  // Zeroed fields mean no image ID, no colour map and an origin of 0, 0.
  uint8_t header[kHeaderBytes] = {};
  header[2] = 2;
  // Low byte first: a width of 640 (0x0280) is stored as 0x80, 0x02.
  header[12] = static_cast<uint8_t>(source.width);
  header[13] = static_cast<uint8_t>(source.width >> 8);
  header[14] = static_cast<uint8_t>(source.height);
  header[15] = static_cast<uint8_t>(source.height >> 8);
  header[16] = bits;
  // Marks the top row as first, matching the memory order in which the pixels are written below.
  header[17] = 0x20;
  converted.Lock(0);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(converted.pixels),
            static_cast<std::streamsize>(size_t{bits} / 8 * source.width * source.height));
  converted.Unlock();
  converted.Destroy();
  // One test covers both writes, because a stream's error state persists.
  if (!out) return Fail("écriture impossible", "the file cannot be written");
  return true;
}

const char* LastRefusal() { return g_refusal; }

}  // namespace TgaReader
}  // namespace Vorngen
