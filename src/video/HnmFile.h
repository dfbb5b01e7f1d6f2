// HNM movie files: the 64-byte header, the frames read one at a time into a reused buffer, and
// the walk over a frame's tagged chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace Vorngen {

constexpr size_t kHnmHeaderSize = 64;
constexpr int kHnmMaxSide = 2048;           // largest width and height accepted
constexpr float kHnmDefaultFrameRate = 15;  // kept when the rate divisor is 0

// The movie player's result codes that the file gives rise to.
enum HnmResult : int {
  kHnmOk = 0,
  kHnmReadError = 3,   // header, frame word or frame body incomplete
  kHnmNoPicture = 4,   // a frame without "IX", "JP" or "XV"
  kHnmBadFrame = 9,    // a frame word whose size is below 4
  kHnmSoundError = 12  // the first sound chunk cannot hold the APC header and 32 blocks
};

struct HnmHeader {
  uint8_t jpegRgb = 0;     // "JP" pictures in RGB order when non-zero, else BGR
  uint8_t trackCount = 0;  // as stored; see TrackCount
  uint8_t hasSound = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t frameCount = 0;
  uint16_t rateDivisor = 0;

  int TrackCount() const { return trackCount ? trackCount : 1; }
  // 200 / d frames a second; the default rate when d is 0.
  float FramesPerSecond() const;
};

// Reads the fields of the 64 header bytes and checks them: width and height 1 to kHnmMaxSide and
// at least one frame. False (logged) otherwise.
bool ParseHnmHeader(const uint8_t* bytes, size_t size, HnmHeader& header);

// Every frame takes at least its 4-byte word: a frame count the bytes after the header cannot
// hold is kHnmReadError, logged.
HnmResult CheckHnmFrameCount(const HnmHeader& header, uint64_t fileSize);
// The chunk bytes of frame `index` from its frame word (the low 24 bits, the word included), with
// `bytesLeft` bytes after the word: kHnmBadFrame for a size below 4, kHnmReadError for one past
// the bytes left; logged.
HnmResult HnmFrameBodySize(const uint8_t word[4], uint64_t bytesLeft, int index, uint32_t& body);

// One chunk of a frame. n is the stored size (8-byte head included, padding not), `occupied` the
// bytes it takes in the frame (n rounded up to 4) and the payload what lies between its head and
// its padding, never below 0 bytes.
struct HnmChunk {
  char tag[2] = {0, 0};
  uint8_t instance = 0;
  uint8_t paddingByte = 0;  // byte 7 as stored
  uint32_t size = 0;
  uint64_t occupied = 0;
  const uint8_t* payload = nullptr;
  size_t length = 0;

  bool Is(const char* twoCharacters) const {
    return tag[0] == twoCharacters[0] && tag[1] == twoCharacters[1];
  }
};

// The chunk that starts at `offset` of a frame's chunk area; advances `offset` past it. False at
// the end of the area, at a chunk whose size is below 8 or one that would pass the area's end.
bool NextHnmChunk(const uint8_t* area, size_t areaSize, size_t& offset, HnmChunk& chunk);
// The first chunk with the tag and instance.
bool FindHnmChunk(const uint8_t* area, size_t areaSize, const char* tag, uint8_t instance,
                  HnmChunk& chunk);

enum class HnmPicture { kNone, kIx, kJpeg, kXvid };
// The frame's picture: the first of "IX", "JP", "XV" (instance 0), looked up in that order.
HnmPicture FindHnmPicture(const uint8_t* area, size_t areaSize, HnmChunk& chunk);
// The picture of frame `frameIndex` as the player takes it: kHnmNoPicture, logged, for a frame
// without one.
HnmResult FindHnmFramePicture(const uint8_t* area, size_t areaSize, int frameIndex, HnmChunk& chunk,
                              HnmPicture& picture);

// Reads an HNM file front to back. The stream must be able to tell its length: every frame is
// bounded by the bytes left, and a frame count the file cannot hold is refused at Open.
class CHnmReader {
 public:
  HnmResult Open(std::istream& in);
  const HnmHeader& Header() const { return m_header; }

  // Reads the next frame's chunks into the reader's buffer, which is reused from frame to frame.
  // Past the header's frame count, a short file or a frame word below 4: the error, logged.
  HnmResult ReadFrame();
  bool AtEnd() const { return m_next >= m_header.frameCount; }
  // Index of the frame last read: its position in the file, 0 for the first.
  int FrameIndex() const { return m_next - 1; }
  const uint8_t* Chunks() const { return m_frame.data(); }
  size_t ChunksSize() const { return m_frameSize; }

  // Back to the first frame (looping); frame indexes start again at 0.
  bool Rewind();

 private:
  std::istream* m_in = nullptr;
  HnmHeader m_header;
  uint64_t m_fileSize = 0;
  uint64_t m_position = 0;
  int m_next = 0;
  std::vector<uint8_t> m_frame;
  size_t m_frameSize = 0;
};

}  // namespace Vorngen
