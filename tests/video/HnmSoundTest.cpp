#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "authoring/HnmWriter.h"
#include "support/LogCapture.h"
#include "video/HnmSound.h"

using namespace Vorngen;
using authoring::HnmChunkSpec;
using authoring::HnmMovieSpec;

namespace {

// An APC file: the 32-byte header (rate and stereo flag set) and `data` bytes counting up.
std::vector<uint8_t> Apc(uint32_t rate, bool stereo, size_t data) {
  std::vector<uint8_t> apc = {'V', 'O', 'R', 'N', '_', 'A', 'P', 'C', '1', '.', '2', '0'};
  apc.resize(32, 0);
  for (int i = 0; i < 4; ++i) apc[16 + i] = static_cast<uint8_t>(rate >> (8 * i));
  apc[28] = stereo;
  for (size_t i = 0; i < data; ++i) apc.push_back(static_cast<uint8_t>(i * 7 + 1));
  return apc;
}

TEST(HnmSound, TrackInstanceAndChunkChoice) {
  HnmHeader h;
  h.trackCount = 2;
  EXPECT_EQ(HnmSoundInstance(h, 0), 1);  // the last track unless one is selected
  EXPECT_EQ(HnmSoundInstance(h, 1), 0);
  h.trackCount = 0;  // taken as 1
  EXPECT_EQ(HnmSoundInstance(h, 0), 0);

  struct Case {
    std::vector<std::pair<std::string, uint8_t>> chunks;
    uint8_t wanted;
    std::string tag;
    uint8_t instance;
  } cases[] = {
      {{{"BB", 0}, {"AA", 0}, {"AA", 1}}, 1, "AA", 1},
      {{{"BB", 0}, {"AA", 0}}, 1, "AA", 0},
      {{{"BB", 1}, {"BB", 0}}, 1, "BB", 0},
      {{{"BB", 1}, {"AA", 2}}, 1, "", 0},
  };
  for (const Case& c : cases) {
    HnmMovieSpec m;
    m.width = m.height = 8;
    m.frames.emplace_back();
    for (const auto& [tag, instance] : c.chunks)
      m.frames[0].chunks.push_back(HnmChunkSpec{tag, instance, {1, 2, 3}, -1});
    const std::vector<uint8_t> file = authoring::BuildHnm(m);
    HnmChunk chunk;
    const bool found = FindHnmSoundChunk(file.data() + 68, file.size() - 68, c.wanted, chunk);
    EXPECT_EQ(found, !c.tag.empty()) << c.tag;
    if (found) {
      EXPECT_TRUE(chunk.Is(c.tag.c_str()));
      EXPECT_EQ(chunk.instance, c.instance);
    }
  }
}

// b = (payload - 32) / 32; a first chunk below 64 bytes leaves no block and is refused.
TEST(HnmSoundLayout, BlockSizeFromTheFirstChunk) {
  struct Case {
    size_t length;
    bool ok;
    size_t blockSize;
  } cases[] = {{0, false, 0}, {32, false, 0}, {63, false, 0},
               {64, true, 1}, {95, true, 1},  {32 + 32 * 441 + 5, true, 441}};
  for (const Case& c : cases) {
    std::vector<uint8_t> payload(c.length + 1, 0);
    testsupport::LogCapture log;
    CHnmSoundLayout layout;
    EXPECT_EQ(layout.Start(payload.data(), c.length), c.ok) << c.length;
    EXPECT_EQ(layout.BlockSize(), c.blockSize) << c.length;
    EXPECT_EQ(layout.PcmBytesPerBlock(), 4 * c.blockSize) << c.length;
    EXPECT_EQ(log.Contains("premier bloc de son"), !c.ok) << c.length;
    if (c.ok) {
      EXPECT_EQ(layout.ApcHeader(), payload.data());
      EXPECT_EQ(layout.LeadBlock(31).data, payload.data() + 32 + 31 * c.blockSize);
      EXPECT_EQ(layout.LeadBlock(31).frame, 31);
      EXPECT_EQ(layout.LeadBlock(32).size, 0u);
    } else {
      EXPECT_EQ(layout.LeadBlock(0).size, 0u);
      EXPECT_EQ(layout.FrameBlock(1, payload.data(), payload.size()).size, 0u);
    }
  }
}

TEST(HnmSoundLayout, LaterBlocksAreBoundedAndAMissingOneIsSilence) {
  std::vector<uint8_t> first(32 + 32 * 10, 0), later(25, 9);
  CHnmSoundLayout layout;
  ASSERT_TRUE(layout.Start(first.data(), first.size()));
  HnmSoundBlock b = layout.FrameBlock(1, later.data(), later.size());
  EXPECT_EQ(b.data, later.data());
  EXPECT_EQ(b.size, 10u);  // no more than one block
  EXPECT_EQ(b.frame, 32);  // heard with frame n + 31
  b = layout.FrameBlock(5, later.data(), 4);
  EXPECT_EQ(b.size, 4u);  // a short chunk: the rest of the block is silence
  b = layout.FrameBlock(6, nullptr, 0);
  EXPECT_EQ(b.size, 0u);
  EXPECT_EQ(b.frame, 37);
}

// What the player refuses in a frame: no picture in any frame; in the first frame of a movie
// with sound, a sound chunk too short for its 32 blocks or with an APC header the decoder
// refuses. Elsewhere such a chunk is not looked at.
TEST(HnmSound, CheckFrameRefusesWhatThePlayerRefuses) {
  std::vector<uint8_t> bad = Apc(22050, false, 64);
  bad[0] = 'X';
  struct Case {
    const char* what;
    bool picture;
    std::vector<uint8_t> sound;  // the "AA" 0 payload, none when empty
    uint8_t hasSound;
    int frame;
    HnmResult result;
    const char* log;
  } cases[] = {
      {"a picture and its sound", true, Apc(22050, false, 32), 1, 0, kHnmOk, ""},
      {"no picture", false, {}, 0, 3, kHnmNoPicture, "image 3 sans bloc"},
      {"no sound chunk", true, {}, 1, 0, kHnmOk, ""},
      {"a short sound chunk", true, Apc(22050, false, 31), 1, 0, kHnmSoundError,
       "premier bloc de son de 63"},
      {"a refused APC header", true, bad, 1, 0, kHnmSoundError, "en-tête APC"},
      {"a short sound chunk in a silent movie", true, Apc(22050, false, 31), 0, 0, kHnmOk, ""},
      {"a short sound chunk after the first frame", true, Apc(22050, false, 31), 1, 1, kHnmOk, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HnmMovieSpec m;
    m.width = m.height = 8;
    m.hasSound = c.hasSound;
    m.frames.emplace_back();
    if (c.picture) m.frames[0].chunks.push_back(HnmChunkSpec{"IX", 0, {1, 2, 3}, -1});
    if (!c.sound.empty()) m.frames[0].chunks.push_back(HnmChunkSpec{"AA", 0, c.sound, -1});
    const std::vector<uint8_t> file = authoring::BuildHnm(m);
    HnmHeader h;
    ASSERT_TRUE(ParseHnmHeader(file.data(), file.size(), h));
    testsupport::LogCapture log;
    EXPECT_EQ(CheckHnmFrame(h, c.frame, file.data() + 68, file.size() - 68, 0), c.result);
    EXPECT_TRUE(*c.log ? log.Contains(c.log) : !log.Contains("Film HNM")) << log.Text();
  }
}

// The writer lays the APC data over the frames; the reader's layout gives it back in order.
TEST(HnmSoundLayout, WriterAndReaderAgreeOnTheStream) {
  const std::vector<uint8_t> apc = Apc(22050, false, 32 * 441 + 3 * 441 + 100);
  EXPECT_EQ(authoring::HnmSoundBlockSize(apc, 8), 441u);  // 22050 / 2 / 25
  EXPECT_EQ(authoring::HnmSoundBlockSize(Apc(22050, true, 0), 8), 882u);
  HnmMovieSpec m;
  m.width = m.height = 8;
  m.frames.resize(6);
  for (auto& f : m.frames) f.chunks.push_back(HnmChunkSpec{"IX", 0, {0}, -1});
  authoring::AddHnmSound(m, apc, 441);
  EXPECT_EQ(m.hasSound, 1);
  const std::vector<uint8_t> file = authoring::BuildHnm(m);
  std::istringstream in(std::string(file.begin(), file.end()));
  CHnmReader reader;
  ASSERT_EQ(reader.Open(in), kHnmOk);
  CHnmSoundLayout layout;
  std::vector<uint8_t> stream;
  for (int f = 0; f < 6; ++f) {
    ASSERT_EQ(reader.ReadFrame(), kHnmOk);
    HnmChunk chunk;
    const bool found = FindHnmSoundChunk(reader.Chunks(), reader.ChunksSize(), 0, chunk);
    if (f == 0) {
      ASSERT_TRUE(found);
      ASSERT_TRUE(layout.Start(chunk.payload, chunk.length));
      EXPECT_TRUE(std::equal(apc.begin(), apc.begin() + 32, layout.ApcHeader()));
      for (int i = 0; i < 32; ++i) {
        HnmSoundBlock b = layout.LeadBlock(i);
        stream.insert(stream.end(), b.data, b.data + b.size);
      }
      continue;
    }
    EXPECT_EQ(found, f <= 4) << f;  // the data ran out after frame 4
    HnmSoundBlock b = layout.FrameBlock(f, found ? chunk.payload : nullptr, chunk.length);
    stream.insert(stream.end(), b.data, b.data + b.size);
  }
  std::vector<uint8_t> data(apc.begin() + 32, apc.end());
  data.resize(36 * 441, 0);  // the last block padded with zeros
  EXPECT_EQ(stream, data);
}

}  // namespace
