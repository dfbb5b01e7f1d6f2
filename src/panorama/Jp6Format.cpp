// The JP6 header's byte layout and the alpha run coding.
#include "panorama/Jp6Format.h"

#include <cstdio>
#include <cstring>

#include "host/ByteReader.h"

namespace Vorngen {
namespace {

// Converts the JP6 header between its struct and its stored bytes, checks the parts of a file
// before they are used, and codes alpha as runs. Nothing here keeps state or reads a file; callers
// pass in bytes and sizes. The checks return a reason as text, with the empty string meaning
// accepted, so a caller tests empty() and passes the text on. The format check comes first,
// because the format decides whether the header check or the old offsets check applies.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Upper-case digits without a prefix; eight digits and the terminator fit the buffer.
std::string Hex(uint32_t v) {
  char text[12];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

}  // namespace

// Fields are written byte by byte, so neither struct padding nor the machine's byte order reaches
// the file. The fixed part takes 14 bytes and each entry 16, so entry 5 fills bytes 94 to 109.
void SerializeJp6Header(const JP6Header& h, uint8_t out[kJp6HeaderSize]) {
  std::memcpy(out, h.magic, 4);
  Put32(out + 4, h.format);
  Put16(out + 8, h.faceWidth);
  Put16(out + 10, h.faceHeight);
  out[12] = h.bits;
  out[13] = h.faceCount;
  for (int i = 0; i < kJp6FaceCount; ++i) {
    uint8_t* e = out + 14 + 16 * i;
    Put32(e, h.entries[i].first);
    Put32(e + 4, h.entries[i].offset);
    Put32(e + 8, h.entries[i].size);
    Put32(e + 12, h.entries[i].flags);
  }
}

// Takes the values as they stand; Jp6HeaderRefusal judges them afterwards.
JP6Header ParseJp6Header(const uint8_t in[kJp6HeaderSize]) {
  JP6Header h;
  std::memcpy(h.magic, in, 4);
  h.format = host::Le32(in + 4);
  h.faceWidth = static_cast<uint16_t>(host::Le16(in + 8));
  h.faceHeight = static_cast<uint16_t>(host::Le16(in + 10));
  h.bits = in[12];
  h.faceCount = in[13];
  for (int i = 0; i < kJp6FaceCount; ++i) {
    const uint8_t* e = in + 14 + 16 * i;
    h.entries[i] = {host::Le32(e), host::Le32(e + 4), host::Le32(e + 8), host::Le32(e + 12)};
  }
  return h;
}

bool HasJp6Magic(const uint8_t* bytes) { return std::memcmp(bytes, "JP6", 3) == 0; }

std::string Jp6FormatRefusal(const uint8_t start[8]) {
  if (!HasJp6Magic(start)) return "not a JP6 file (no \"JP6\" magic)";
  const uint32_t format = host::Le32(start + 4);
  if (format == kJp6FormatOld || format == kJp6FormatBare || format == kJp6FormatChunked) return "";
  return "format 0x" + Hex(format) + " is none of 0x10000, 0x20000 and 0x20001";
}

// Takes ints, so sizes from a JPEG or an image can be tested before they are narrowed to the
// header's 16 bits.
std::string Jp6FaceSizeRefusal(int width, int height) {
  if (width >= 1 && width <= kJp6MaxFaceSize && height >= 1 && height <= kJp6MaxFaceSize) return "";
  return "face size " + std::to_string(width) + "x" + std::to_string(height) + " is not 1 to " +
         std::to_string(kJp6MaxFaceSize) + " pixels a side";
}

std::string Jp6HeaderRefusal(const JP6Header& header, uint32_t fileSize) {
  if (header.format != kJp6FormatBare && header.format != kJp6FormatChunked)
    return "format 0x" + Hex(header.format) + " has no 110-byte header";
  std::string why = Jp6FaceSizeRefusal(header.faceWidth, header.faceHeight);
  if (!why.empty()) return why;
  // Of the two formats that get this far, the chunked one has the low bit set. Its entries must
  // hold at least the 8 bytes of a chunk header, bare ones a single byte.
  const uint32_t minimum = (header.format & 1) ? kJp6ChunkHeaderSize : 1;
  for (int i = 0; i < kJp6FaceCount; ++i) {
    const JP6FaceEntry& e = header.entries[i];
    // The offset is compared with the file size before the subtraction, which therefore cannot
    // wrap. In a file of 1000 bytes, an entry at 900 may hold up to 100.
    const bool inside = e.offset >= static_cast<uint32_t>(kJp6HeaderSize) && e.size >= minimum &&
                        e.offset <= fileSize && e.size <= fileSize - e.offset;
    if (!inside)
      return "entry " + std::to_string(i) + ": face data at offset " + std::to_string(e.offset) +
             ", " + std::to_string(e.size) + " bytes, does not lie after the header inside " +
             "the file of " + std::to_string(fileSize) + " bytes" +
             (minimum > 1 ? " with room for a chunk" : "");
  }
  return "";
}

std::string Jp6OldOffsetsRefusal(const uint32_t offsets[kJp6FaceCount], uint32_t fileSize) {
  for (int i = 0; i < kJp6FaceCount; ++i) {
    const uint32_t next = i + 1 < kJp6FaceCount ? offsets[i + 1] : fileSize;
    // Strictly rising offsets leave every face at least one byte, and let the loader take sizes as
    // differences without wrapping.
    if (offsets[i] < static_cast<uint32_t>(kJp6OldHeaderSize) || offsets[i] >= next)
      return "face " + std::to_string(i) + ": offset " + std::to_string(offsets[i]) +
             " lies inside the header or not before the next face";
  }
  return "";
}

std::string Jp6FaceChunkRefusal(const uint8_t chunk[kJp6ChunkHeaderSize], uint32_t entrySize,
                                uint32_t& dataSize) {
  // The fifth byte stays zero, so the tag is a terminated string even if all four stored bytes are
  // characters.
  char tag[5] = {};
  std::memcpy(tag, chunk, 4);
  if (std::strcmp(tag, "JPG") != 0)
    return "the face chunk is tagged \"" + std::string(tag) + "\", not \"JPG\"";
  const uint32_t length = host::Le32(chunk + 4);
  // The length counts its own 4 bytes plus the data but not the tag. Testing for less than 4 first
  // keeps length - 4 from wrapping. An entry of 108 bytes has room for 100 bytes of data, so a
  // length up to 104 passes.
  if (length < 4 || entrySize < static_cast<uint32_t>(kJp6ChunkHeaderSize) ||
      length - 4 > entrySize - kJp6ChunkHeaderSize)
    return "the face chunk's length " + std::to_string(length) + " does not fit its " +
           std::to_string(entrySize) + " bytes of face data";
  // Set on success alone; a refusal leaves the caller's value unchanged.
  dataSize = length - 4;
  return "";
}

std::string Jp6FaceJpegRefusal(bool headerRead, int width, int height, const JP6Header& header) {
  if (!headerRead) return "the face is not a JPEG picture";
  if (width == header.faceWidth && height == header.faceHeight) return "";
  return "the face's JPEG is " + std::to_string(width) + "x" + std::to_string(height) +
         ", the header's face size " + std::to_string(header.faceWidth) + "x" +
         std::to_string(header.faceHeight);
}

std::string Jp6FaceUndecodable() { return "the face's JPEG does not decode"; }

std::vector<uint8_t> EncodeAlphaRuns(const uint8_t* alpha, size_t count) {
  std::vector<uint8_t> runs;
  for (size_t i = 0; i < count;) {
    // A run ends at 256 pixels because count - 1 must fit a byte. 300 pixels of value 255 become
    // the pairs (255, 255) and (43, 255). No pixels give no pairs.
    size_t n = 1;
    while (i + n < count && n < 256 && alpha[i + n] == alpha[i]) ++n;
    runs.push_back(static_cast<uint8_t>(n - 1));
    runs.push_back(alpha[i]);
    i += n;
  }
  return runs;
}

}  // namespace Vorngen
