// jp6tool: builds a chunked JP6 panorama from six JPEG cube faces, and prints what a JP6 file
// holds (header, entries in file order with the cube face each holds, chunks), failing with the
// engine's reason when its loader would refuse the file.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/Jp6Writer.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "host/ByteReader.h"
#include "host/Jpeg.h"
#include "panorama/Jp6Format.h"

using namespace Vorngen;

namespace {

const char kUsage[] =
    "usage: jp6tool make OUT f0.jpg f1.jpg f2.jpg f3.jpg f4.jpg f5.jpg\n"
    "       jp6tool dump FILE\n"
    "make: a JP6 panorama of six JPEG cube faces (0 to 5); dump: what a JP6 file holds, failing\n"
    "with the engine loader's reason when the loader would refuse it\n";

bool ReadAll(const char* path, std::vector<uint8_t>& out) {
  return tools::ReadInputFile("jp6tool", path, out);
}

// Expects kJp6FaceCount paths in cube-face order. Each JPEG is handed to the writer byte for byte;
// only its header is read here, so damage further in shows up in a dump, not in make.
int Make(const char* out, const char* const* faces) {
  authoring::Jp6Fixture fixture;
  int size = 0;
  for (int k = 0; k < kJp6FaceCount; ++k) {
    // A reference into the fixture, so the file is read straight to where BuildJp6 takes it from.
    std::vector<uint8_t>& jpeg = fixture.faces[k].jpeg;
    int w = 0, h = 0;
    if (!ReadAll(faces[k], jpeg)) return 1;
    if (!host::ReadJpegHeader(jpeg.data(), jpeg.size(), w, h)) {
      std::fprintf(stderr, "jp6tool: %s is not a readable JPEG picture\n", faces[k]);
      return 1;
    }
    // The first face sets the size, which is why the comparison starts at face 1: a 512x512 face
    // followed by a 256x256 one is refused at the second.
    if (w != h || w < 1 || w > kJp6MaxFaceSize || (k > 0 && w != size)) {
      std::fprintf(stderr, "jp6tool: %s is %dx%d; faces are squares of one size, 1 to %d\n",
                   faces[k], w, h, kJp6MaxFaceSize);
      return 1;
    }
    size = w;
  }
  const std::string bytes = authoring::BuildJp6(fixture);
  std::ofstream file(out, std::ios::binary);
  if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "jp6tool: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// The tables lead from cube face to place in the file; this goes the other way by searching the
// one that suits the format. It gives -1 if no face maps to the slot.
int CubeFaceOfEntry(uint32_t format, int slot) {
  for (int k = 0; k < kJp6FaceCount; ++k)
    if ((format == kJp6FormatOld ? kJp6OldPositionOfCubeFace[k] : kJp6EntryOfCubeFace[k]) == slot)
      return k;
  return -1;
}

void DumpChunks(const std::vector<uint8_t>& b, uint32_t offset, uint32_t size) {
  // Sums are kept in 64 bits because both numbers come from the file: 0xFFFFFFF0 plus 0x20 gives
  // 0x100000010, where 32 bits would wrap to 0x10.
  uint64_t at = offset, end = uint64_t{offset} + size;
  // A whole chunk header must fit both in the entry and in the file, since an entry may claim more
  // bytes than the file has.
  while (at + kJp6ChunkHeaderSize <= end && at + kJp6ChunkHeaderSize <= b.size()) {
    char tag[5] = {};
    // Stops at a zero byte, and the fifth, zeroed place always ends the string for printf.
    for (int i = 0; i < 4 && b[at + i]; ++i) tag[i] = static_cast<char>(b[at + i]);
    const uint32_t length = host::Le32(b.data() + at + 4);
    std::printf("    chunk \"%s\" length %u\n", tag, length);
    if (length < 4) {
      std::printf("    (damaged: length under 4)\n");
      return;
    }
    // The length counts its own 4 bytes but not the tag's 4. A chunk at 100 with length 20 is thus
    // followed by one at 124.
    at += uint64_t{length} + 4;
  }
}

// Why the engine's loader would refuse the file, by its own checks, in its order: the header,
// then the six faces in cube order (chunk, JPEG header and size, decoding). Empty: it reads.
std::string Refusal(const std::vector<uint8_t>& b) {
  const uint32_t fileSize = static_cast<uint32_t>(b.size());
  // The magic and the format word at byte 4 are read next and need these 8 bytes.
  if (b.size() < 8) return "the header is cut short";
  // The Refusal helpers answer with an empty string when they have no objection, so the first
  // non-empty answer is the one returned.
  if (std::string why = Jp6FormatRefusal(b.data()); !why.empty()) return why;
  const uint32_t format = host::Le32(b.data() + 4);
  JP6Header header;
  JP6FaceEntry entries[kJp6FaceCount];  // in cube-face order
  if (format == kJp6FormatOld) {
    // Must come before the table of six 4-byte offsets, bytes 16 to 39, is read.
    if (b.size() < static_cast<size_t>(kJp6OldHeaderSize)) return "the header is cut short";
    uint32_t offsets[kJp6FaceCount];
    for (int i = 0; i < kJp6FaceCount; ++i) offsets[i] = host::Le32(b.data() + 16 + 4 * i);
    // The offsets are checked before they are subtracted from one another and used as positions in
    // the buffer.
    if (std::string why = Jp6OldOffsetsRefusal(offsets, fileSize); !why.empty()) return why;
    int width = 0, height = 0;
    // The old header stores no face size, so the first JPEG in file order supplies it for all six.
    if (!host::ReadJpegHeader(b.data() + offsets[0], offsets[1] - offsets[0], width, height))
      return "the first face holds no JPEG frame header";
    if (std::string why = Jp6FaceSizeRefusal(width, height); !why.empty()) return why;
    header.format = format;
    header.faceWidth = static_cast<uint16_t>(width);
    header.faceHeight = static_cast<uint16_t>(height);
    for (int k = 0; k < kJp6FaceCount; ++k) {
      // The old layout stores no sizes either: a face runs to the next offset in file order, and
      // the last to the end of the file. Offsets 40 and 1040 give 1000 bytes. Here k is the cube
      // face and i its place in the file.
      const int i = kJp6OldPositionOfCubeFace[k];
      const uint32_t next = i + 1 < kJp6FaceCount ? offsets[i + 1] : fileSize;
      entries[k] = {16, offsets[i], next - offsets[i], kJp6OldFlags[i]};
    }
  } else {
    if (b.size() < static_cast<size_t>(kJp6HeaderSize)) return "the header is cut short";
    header = ParseJp6Header(b.data());
    if (std::string why = Jp6HeaderRefusal(header, fileSize); !why.empty()) return why;
    for (int k = 0; k < kJp6FaceCount; ++k) entries[k] = header.entries[kJp6EntryOfCubeFace[k]];
  }
  std::vector<uint8_t> pixels;
  for (int k = 0; k < kJp6FaceCount; ++k) {
    const std::string face = "cube face " + std::to_string(k) + ": ";
    uint32_t at = entries[k].offset, size = entries[k].size;
    // The low bit of the format marks faces wrapped in a chunk. Stepping over the chunk header
    // leaves the position and size covering the JPEG alone.
    if (header.format & 1) {
      uint32_t dataSize = 0;
      if (std::string why = Jp6FaceChunkRefusal(b.data() + at, size, dataSize); !why.empty())
        return face + why;
      at += kJp6ChunkHeaderSize;
      size = dataSize;
    }
    int width = 0, height = 0;
    const bool read = host::ReadJpegHeader(b.data() + at, size, width, height);
    // The outcome of the read is passed on, so one helper words both an unreadable header and a
    // wrong size. It runs before width and height set the buffer's size.
    if (std::string why = Jp6FaceJpegRefusal(read, width, height, header); !why.empty())
      return face + why;
    // Three bytes a pixel: a face of 512x512 needs 786432. Starting the product with size_t keeps
    // it out of int.
    pixels.resize(size_t{3} * width * height);
    // The picture is decoded in full because a good header tells nothing about the data after it.
    if (!host::DecodeJpegBgr24Into(b.data() + at, size, pixels.data(), 3 * width, width, height))
      return face + Jp6FaceUndecodable();
  }
  return "";
}

int Dump(const char* path) {
  std::vector<uint8_t> b;
  if (!ReadAll(path, b)) return 1;
  if (b.size() < 8 || !HasJp6Magic(b.data())) {
    std::fprintf(stderr, "jp6tool: %s is not a JP6 file\n", path);
    return 1;
  }
  const uint32_t format = host::Le32(b.data() + 4);
  std::printf("format 0x%X\n", format);
  JP6FaceEntry entries[kJp6FaceCount];
  // Stays false when the format is unknown or the header too short; the entries are then unfilled
  // and must not be printed.
  bool listed = false;
  if (format == kJp6FormatOld && b.size() >= static_cast<size_t>(kJp6OldHeaderSize)) {
    std::printf("face size not stored (taken from the first JPEG)\n");
    for (int i = 0; i < kJp6FaceCount; ++i) {
      const uint32_t offset = host::Le32(b.data() + 16 + 4 * i);
      // Byte 20 + 4i is the next entry's offset. The sixth entry has no successor in the table, so
      // the file's end closes it.
      const uint32_t next = i + 1 < kJp6FaceCount ? host::Le32(b.data() + 20 + 4 * i)
                                                  : static_cast<uint32_t>(b.size());
      entries[i] = {16, offset, next - offset, kJp6OldFlags[i]};
    }
    listed = true;
  } else if ((format == kJp6FormatBare || format == kJp6FormatChunked) &&
             b.size() >= static_cast<size_t>(kJp6HeaderSize)) {
    const JP6Header h = ParseJp6Header(b.data());
    std::printf("face size %ux%u\nbits %u\nfaces %u\n", h.faceWidth, h.faceHeight, h.bits,
                h.faceCount);
    for (int i = 0; i < kJp6FaceCount; ++i) entries[i] = h.entries[i];
    listed = true;
  }
  for (int i = 0; listed && i < kJp6FaceCount; ++i) {
    const JP6FaceEntry& e = entries[i];
    std::printf("entry %d: cube face %d, offset %u, size %u, flags 0x%X\n", i,
                CubeFaceOfEntry(format, i), e.offset, e.size, e.flags);
    if (format == kJp6FormatChunked) DumpChunks(b, e.offset, e.size);
  }
  // What the dump shows of a file the engine refuses is no panorama.
  if (const std::string why = Refusal(b); !why.empty()) {
    // Pushes the buffered listing out first, so that the reason follows it when both streams go to
    // the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "jp6tool: %s: the engine refuses it: %s\n", path, why.c_str());
    return 1;
  }
  return 0;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("jp6tool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  // Eight operands are the command, the output and six faces.
  if (command == "make" && o.size() == 8) {
    const char* faces[kJp6FaceCount];
    for (int k = 0; k < kJp6FaceCount; ++k) faces[k] = o[2 + k].c_str();
    return Make(o[1].c_str(), faces);
  }
  if (command == "dump" && o.size() == 2) return Dump(o[1].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("jp6tool", argc, argv, Run); }
