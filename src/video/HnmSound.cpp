// The sound layout of an HNM movie: chunk choice, block size and bounded blocks, the first
// chunk's check, and the checks the player makes of a frame.
#include "video/HnmSound.h"

#include <algorithm>
#include <string>

#include "platform/DebugLog.h"
#include "sound/Adpcm.h"

namespace Vorngen {

// Picks the sound chunk of a frame and cuts it into blocks whose size the first frame fixes.
// CHnmSoundLayout::Start has to accept that first chunk before LeadBlock or FrameBlock gives out
// data. The lead blocks cover frames 0 to 31, so a later frame's block is heard 31 frames after
// the one that carries it. ReadHnmSoundFormat adds the decoder's check of the APC header, and
// CheckHnmFrame applies both to frame 0.
uint8_t HnmSoundInstance(const HnmHeader& header, int selectedTrack) {
  const int track = selectedTrack > 0 ? selectedTrack : header.TrackCount();
  return static_cast<uint8_t>(std::clamp(track - 1, 0, 255));
}

bool FindHnmSoundChunk(const uint8_t* area, size_t areaSize, uint8_t instance, HnmChunk& chunk) {
  return FindHnmChunk(area, areaSize, "AA", instance, chunk) ||
         FindHnmChunk(area, areaSize, "AA", 0, chunk) ||
         FindHnmChunk(area, areaSize, "BB", 0, chunk);
}

HnmResult ReadHnmSoundFormat(const uint8_t* payload, size_t length, HnmSoundFormat& format) {
  CHnmSoundLayout layout;
  // Has to come first: AdpcmReadHeader is given no length, and Start ensures that the 32 header
  // bytes are there.
  if (!layout.Start(payload, length)) return kHnmSoundError;
  int32_t pcm = 0, rate = 0, stereo = 0;
  const int code = AdpcmInit(kAdpcmLibraryVersion) == kAdpcmOk
                       ? AdpcmReadHeader(payload, &pcm, &rate, &stereo)
                       : kAdpcmNotStarted;
  if (code != kAdpcmOk) {
    std::string text;
    AdpcmGetErrorText(code, &text);
    LogMessage("Film HNM : en-tête APC du premier bloc de son refusé (%s)\n", text.c_str());
    return kHnmSoundError;
  }
  format.rate = rate;
  format.stereo = stereo != 0;
  format.blockSize = layout.BlockSize();
  return kHnmOk;
}

HnmResult CheckHnmFrame(const HnmHeader& header, int frameIndex, const uint8_t* area,
                        size_t areaSize, uint8_t soundInstance) {
  HnmChunk chunk;
  HnmPicture picture;
  if (const HnmResult r = FindHnmFramePicture(area, areaSize, frameIndex, chunk, picture)) return r;
  HnmSoundFormat format;
  // Without a sound chunk in the first frame the movie plays silent.
  if (frameIndex == 0 && header.hasSound && FindHnmSoundChunk(area, areaSize, soundInstance, chunk))
    return ReadHnmSoundFormat(chunk.payload, chunk.length, format);
  return kHnmOk;
}

bool CHnmSoundLayout::Start(const uint8_t* payload, size_t length) {
  // Cleared first, so a refused chunk leaves Started false even after an earlier success.
  m_header = nullptr;
  m_blockSize = 0;
  if (!payload || length < kApcHeaderSize + kLeadBlocks) {
    LogMessage("Film HNM : premier bloc de son de %zu octets (64 au moins)\n",
               payload ? length : 0);
    return false;
  }
  // Kept as a pointer into the caller's bytes, which must stay valid and unchanged while the
  // header or the lead blocks are in use.
  m_header = payload;
  // 1000 bytes give (1000 - 32) / 32 = 30 per block; the 8 bytes left over are not used.
  m_blockSize = (length - kApcHeaderSize) / kLeadBlocks;
  return true;
}

HnmSoundBlock CHnmSoundLayout::LeadBlock(int i) const {
  if (!Started() || i < 0 || i >= kLeadBlocks) return {};
  return {m_header + kApcHeaderSize + static_cast<size_t>(i) * m_blockSize, m_blockSize, i};
}

HnmSoundBlock CHnmSoundLayout::FrameBlock(int frameIndex, const uint8_t* payload,
                                          size_t length) const {
  HnmSoundBlock block;
  // Set before the checks so that an empty block still names its frame: frame 1 gives 32, the
  // first after the lead blocks.
  block.frame = frameIndex + kLeadBlocks - 1;
  if (!Started() || frameIndex < 1 || !payload) return block;
  block.data = payload;
  // A longer chunk is cut to the block size; a shorter one keeps its own length.
  block.size = std::min(length, m_blockSize);
  return block;
}

}  // namespace Vorngen
