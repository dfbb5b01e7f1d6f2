// The sound layout of an HNM movie: which chunk of a frame carries its APC block, the first
// chunk's APC header and 32 lead blocks, and the one block of every later frame, each bounded by
// the block size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/HnmFile.h"

namespace Vorngen {

// The instance of the "AA" chunks played: track k (1-based) when one is selected (selectedTrack
// > 0), else the last track.
uint8_t HnmSoundInstance(const HnmHeader& header, int selectedTrack);
// The frame's sound chunk: "AA" of the instance, else "AA" 0, else "BB" 0.
bool FindHnmSoundChunk(const uint8_t* area, size_t areaSize, uint8_t instance, HnmChunk& chunk);

// APC bytes of one block and the frame it is heard with. A block shorter than the block size
// (a short chunk, or none: size 0) is silence from its end on.
struct HnmSoundBlock {
  const uint8_t* data = nullptr;
  size_t size = 0;
  int frame = 0;
};

// The sound the first frame's sound chunk starts: its APC header's rate and channels and the APC
// bytes of a frame's block.
struct HnmSoundFormat {
  int32_t rate = 0;
  bool stereo = false;
  size_t blockSize = 0;
};
// The first frame's sound chunk as the player starts the sound on it: 32 blocks of at least one
// byte (CHnmSoundLayout::Start) after an APC header the decoder accepts. kHnmSoundError, logged,
// otherwise.
HnmResult ReadHnmSoundFormat(const uint8_t* payload, size_t length, HnmSoundFormat& format);

// What the player refuses in frame `frameIndex` of a movie: no picture (kHnmNoPicture) and, in
// the first frame of a movie with sound, a sound chunk (of `soundInstance`) the sound cannot
// start on (kHnmSoundError). Logged with the reason.
HnmResult CheckHnmFrame(const HnmHeader& header, int frameIndex, const uint8_t* area,
                        size_t areaSize, uint8_t soundInstance);

class CHnmSoundLayout {
 public:
  static constexpr size_t kApcHeaderSize = 32;
  static constexpr int kLeadBlocks = 32;

  // Takes the first frame's sound chunk: the APC header, then 32 blocks of
  // (length - 32) / 32 bytes. False (logged, the player's code 12) when that is not at least one
  // byte, i.e. below 64 bytes.
  bool Start(const uint8_t* payload, size_t length);
  bool Started() const { return m_blockSize > 0; }

  const uint8_t* ApcHeader() const { return m_header; }
  size_t BlockSize() const { return m_blockSize; }
  // 16-bit PCM bytes one block decodes to.
  size_t PcmBytesPerBlock() const { return 4 * m_blockSize; }

  // Lead block i (0..31) of the first chunk, heard with frame i.
  HnmSoundBlock LeadBlock(int i) const;
  // The block that frame `frameIndex` (1 or more) carries in `payload` (null when the frame has
  // no sound chunk), heard with frame frameIndex + 31: at most the block size.
  HnmSoundBlock FrameBlock(int frameIndex, const uint8_t* payload, size_t length) const;

 private:
  const uint8_t* m_header = nullptr;
  size_t m_blockSize = 0;
};

}  // namespace Vorngen
