// The JP6 panorama file layout: the 110-byte header with its six face entries, the chunk
// record, the cube-face order of the entries, and the run coding of the alpha chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorngen {

constexpr uint32_t kJp6FormatOld = 0x10000;      // 40-byte header, bare faces
constexpr uint32_t kJp6FormatBare = 0x20000;     // bare JPEG faces
constexpr uint32_t kJp6FormatChunked = 0x20001;  // "JPG", "ZBF" and "AL" chunks
constexpr int kJp6HeaderSize = 110;
constexpr int kJp6OldHeaderSize = 40;
constexpr int kJp6ChunkHeaderSize = 8;  // tag and length
constexpr int kJp6FaceCount = 6;
// The warp spans take at most 1024 texels a side.
constexpr int kJp6MaxFaceSize = 1024;

// Entry flags.
constexpr uint32_t kJp6HasJpeg = 64;
constexpr uint32_t kJp6HasDepth = 128;
constexpr uint32_t kJp6HasAlpha = 256;

struct JP6FaceEntry {
  uint32_t first = 16;  // written as 16, never read
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t flags = 0;
};

struct JP6Header {
  char magic[4] = {'J', 'P', '6', '\0'};
  uint32_t format = kJp6FormatChunked;
  uint16_t faceWidth = 0;
  uint16_t faceHeight = 0;
  uint8_t bits = 24;
  uint8_t faceCount = kJp6FaceCount;
  JP6FaceEntry entries[kJp6FaceCount];
};

// The 110 bytes of a header, little-endian, and back.
void SerializeJp6Header(const JP6Header& header, uint8_t out[kJp6HeaderSize]);
JP6Header ParseJp6Header(const uint8_t in[kJp6HeaderSize]);
// Only the first three magic characters are compared.
bool HasJp6Magic(const uint8_t* bytes);

// Why the reader refuses a file: the loader's checks, which the inspection tools share. Each
// gives the empty string when what it checks is accepted, else the reason.
// The magic and the format of the file's first 8 bytes.
std::string Jp6FormatRefusal(const uint8_t start[8]);
// Face size of 1 to kJp6MaxFaceSize pixels a side.
std::string Jp6FaceSizeRefusal(int width, int height);
// A 0x20000 or 0x20001 header: its face size, and each entry's data inside the file after the
// header (with room for a chunk header in a chunked file).
std::string Jp6HeaderRefusal(const JP6Header& header, uint32_t fileSize);
// The six face offsets of a 0x10000 header, in file order: after the header, each before the
// next and the last before the end of the file.
std::string Jp6OldOffsetsRefusal(const uint32_t offsets[kJp6FaceCount], uint32_t fileSize);
// The chunk that opens a face of a chunked file, whose entry holds entrySize bytes: tagged
// "JPG" and ending inside the entry. dataSize gets the length of its JPEG stream.
std::string Jp6FaceChunkRefusal(const uint8_t chunk[kJp6ChunkHeaderSize], uint32_t entrySize,
                                uint32_t& dataSize);
// A face's JPEG stream by its header: read or not, and then of the file's face size.
std::string Jp6FaceJpegRefusal(bool headerRead, int width, int height, const JP6Header& header);
// A face's JPEG stream whose header reads but whose picture does not decode.
std::string Jp6FaceUndecodable();

// Entry of a 0x20000/0x20001 file that holds cube face k, and face position of a 0x10000 file.
constexpr int kJp6EntryOfCubeFace[kJp6FaceCount] = {2, 0, 5, 1, 3, 4};
constexpr int kJp6OldPositionOfCubeFace[kJp6FaceCount] = {4, 5, 0, 1, 2, 3};
// Flags the reader gives the faces of a 0x10000 file, in file order.
constexpr uint32_t kJp6OldFlags[kJp6FaceCount] = {68, 72, 80, 96, 65, 66};

// "AL" runs: pairs (count - 1, value), at most 256 pixels a pair.
std::vector<uint8_t> EncodeAlphaRuns(const uint8_t* alpha, size_t count);
// Calls put(i, value) for pixel i of the runs, stopping at pixel limit; the number of pixels
// coded (capped at limit).
template <typename Put>
size_t DecodeAlphaRuns(const uint8_t* runs, size_t bytes, size_t limit, Put put) {
  size_t pixel = 0;
  for (size_t i = 0; i + 1 < bytes && pixel < limit; i += 2) {
    size_t count = size_t{runs[i]} + 1;
    if (count > limit - pixel) count = limit - pixel;
    for (size_t k = 0; k < count; ++k) put(pixel + k, runs[i + 1]);
    pixel += count;
  }
  return pixel;
}

}  // namespace Vorngen
