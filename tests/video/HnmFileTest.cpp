/*
 * Builds small HNM movies in memory with the authoring writer, alters bytes or sizes in some of
 * them, and checks what the parser and the reader make of the result. The tests climb in three
 * layers: the 64-byte header, the walk over a frame's chunks, then the reader that delivers whole
 * frames from a stream. They rely on a fixed layout: the first frame's 4-byte size word sits at
 * byte 64 and its chunks start at byte 68, which is why those offsets recur. Most tests run a
 * table of cases whose name or tag labels a failure.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "authoring/HnmWriter.h"
#include "support/LogCapture.h"
#include "video/HnmFile.h"
#include "video/HnmSound.h"

using namespace Vorngen;
using authoring::HnmChunkSpec;
using authoring::HnmMovieSpec;

namespace {

// Values count up from first and wrap past 255 through the cast, so a long payload such as
// Bytes(400) repeats its pattern.
std::vector<uint8_t> Bytes(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

// Frame f carries one IX chunk of 10 + f bytes whose first byte is f, so both length and content
// tell a test which frame it was given. A padding byte of -1 leaves the stored value to the
// writer.
HnmMovieSpec Movie(int frames) {
  HnmMovieSpec m;
  m.width = 64;
  m.height = 48;
  for (int f = 0; f < frames; ++f)
    m.frames.push_back({{HnmChunkSpec{"IX", 0, Bytes(10 + f, static_cast<uint8_t>(f)), -1}}});
  return m;
}

// The bytes are copied, zeros included, so a test must alter its file before making the stream;
// later changes would not reach the reader.
std::istringstream Stream(const std::vector<uint8_t>& bytes) {
  return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

TEST(HnmHeader, ReadsTheFieldsAndTheFrameRate) {
  HnmMovieSpec m = Movie(3);
  m.jpegRgb = 1;
  m.trackCount = 2;
  m.hasSound = 1;
  m.rateDivisor = 8;
  std::vector<uint8_t> file = authoring::BuildHnm(m);
  HnmHeader h;
  ASSERT_TRUE(ParseHnmHeader(file.data(), file.size(), h));
  EXPECT_EQ(h.jpegRgb, 1);
  EXPECT_EQ(h.TrackCount(), 2);
  EXPECT_EQ(h.hasSound, 1);
  EXPECT_EQ(h.width, 64);
  EXPECT_EQ(h.height, 48);
  EXPECT_EQ(h.frameCount, 3);
  EXPECT_FLOAT_EQ(h.FramesPerSecond(), 25.0f);
  // Zero is a legal value for both fields and has a fallback: a divisor of 0 gives 15 frames per
  // second instead of a division by zero, and a track count of 0 reads as one track.
  h.rateDivisor = 0;
  EXPECT_FLOAT_EQ(h.FramesPerSecond(), 15.0f);
  h.trackCount = 0;
  EXPECT_EQ(h.TrackCount(), 1);
}

TEST(HnmHeader, RefusesSizesAndFrameCountsOutOfRange) {
  struct Case {
    const char* name;
    uint16_t width, height;
    int frames;
    size_t cut;  // bytes removed from the 64-byte header
  } cases[] = {
      {"short header", 64, 48, 1, 1}, {"width 0", 0, 48, 1, 0},        {"height 0", 64, 0, 1, 0},
      {"width 2049", 2049, 48, 1, 0}, {"height 2049", 64, 2049, 1, 0}, {"no frame", 64, 48, 0, 0},
  };
  for (const Case& c : cases) {
    HnmMovieSpec m;
    m.width = c.width;
    m.height = c.height;
    // The count is set apart from the frame list, which stays empty: only the header is under
    // test, and the parser is handed 64 bytes at most, 63 in the short case.
    m.frameCount = c.frames;
    std::vector<uint8_t> file = authoring::BuildHnm(m);
    testsupport::LogCapture log;
    HnmHeader h;
    EXPECT_FALSE(ParseHnmHeader(file.data(), 64 - c.cut, h)) << c.name;
    EXPECT_TRUE(log.Contains("Film HNM")) << c.name;
  }
}

// The payload is r - p - 8 with r = n rounded up to 4; p is r - n unless n is a multiple of 4,
// where the stored count holds, and the payload never goes below 0.
TEST(HnmChunks, PaddingRule) {
  // For n = 13, r = 16 and p = 3, which leaves 16 - 3 - 8 = 5 whatever byte 7 says. For n = 16 the
  // stored byte decides: 2 leaves 6, and so does 0xFE, whose low two bits are also 2. For n = 8
  // with 3 the sum is 8 - 3 - 8 = -3, held at 0.
  struct Case {
    const char* name;
    size_t payload;  // bytes written after the head: n = 8 + payload
    int paddingByte;
    uint64_t occupied;
    size_t length;
  } cases[] = {
      {"n = 13 ignores byte 7", 5, 0, 16, 5},
      {"n = 13 as the writer stores it", 5, -1, 16, 5},
      {"n = 16 takes the stored 2", 8, 2, 16, 6},
      {"n = 16 counts only the low 2 bits", 8, 0xFE, 16, 6},
      {"n = 8 with 3 stays at 0", 0, 3, 8, 0},
      {"n = 9 with 3", 1, 3, 12, 1},
  };
  for (const Case& c : cases) {
    HnmMovieSpec m = Movie(0);
    // The AL chunk behind the tested one shows where the walk lands: it is found only if the
    // offset moved by the rounded size, not by n.
    m.frames.push_back({{HnmChunkSpec{"ZZ", 0, Bytes(c.payload), c.paddingByte},
                         HnmChunkSpec{"AL", 0, Bytes(4), -1}}});
    std::vector<uint8_t> file = authoring::BuildHnm(m);
    const uint8_t* area = file.data() + 68;
    const size_t size = file.size() - 68;
    size_t offset = 0;
    HnmChunk chunk;
    ASSERT_TRUE(NextHnmChunk(area, size, offset, chunk)) << c.name;
    EXPECT_TRUE(chunk.Is("ZZ")) << c.name;
    // The size field keeps n as stored, head included and not rounded, while occupied is the
    // rounded step to the next chunk.
    EXPECT_EQ(chunk.size, 8 + c.payload) << c.name;
    EXPECT_EQ(chunk.occupied, c.occupied) << c.name;
    EXPECT_EQ(chunk.length, c.length) << c.name;
    EXPECT_EQ(chunk.payload, area + 8) << c.name;
    EXPECT_EQ(offset, c.occupied) << c.name;
    ASSERT_TRUE(NextHnmChunk(area, size, offset, chunk)) << c.name;
    EXPECT_TRUE(chunk.Is("AL")) << c.name;
    EXPECT_FALSE(NextHnmChunk(area, size, offset, chunk)) << c.name;
  }
}

TEST(HnmChunks, WalkStopsAtAChunkBelow8OrPastTheFrame) {
  const uint8_t below8[] = {7, 0, 0, 0, 'I', 'X', 0, 0, 1, 2, 3, 4};
  const uint8_t past[] = {13, 0, 0, 0, 'I', 'X', 0, 0, 1, 2, 3, 4, 5};  // r = 16 > 13 bytes
  // Rounded up in 32 bits this size would wrap to 0 and seem to fit, so the sum needs a wider
  // type.
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 'I', 'X', 0, 0};
  for (const auto& [area, size] : {std::pair{below8, sizeof below8}, std::pair{past, sizeof past},
                                   std::pair{huge, sizeof huge}}) {
    size_t offset = 0;
    HnmChunk chunk;
    EXPECT_FALSE(NextHnmChunk(area, size, offset, chunk));
    EXPECT_FALSE(FindHnmChunk(area, size, "IX", 0, chunk));
  }
}

// A chunk after the first one whose size runs past the frame, though not past the frame's whole
// size: the walk gives the first chunk and refuses the second; with room for it, it is found.
TEST(HnmChunks, AChunkAfterAnotherRunningPastTheFrameIsRefused) {
  // The area is 24 bytes, 12 for each chunk. A claim of 20 is below 24 yet would end at 12 + 20 =
  // 32, so the size must be compared with the bytes left after the offset, not with the whole
  // area.
  struct Case {
    const char* tag;
    uint8_t instance;
    uint32_t claimed;  // the stored n of the second chunk
  } cases[] = {
      {"AL", 0, 8 + 12},  // r = 20 where 12 bytes are left
      {"AA", 1, 8 + 9},   // n = 17, r = 20
      {"BB", 0, 8 + 5},   // n = 13, r = 16: one byte past
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    HnmMovieSpec m = Movie(0);
    m.frames.push_back(
        {{HnmChunkSpec{"IX", 0, Bytes(4), -1}, HnmChunkSpec{c.tag, c.instance, Bytes(4), -1}}});
    std::vector<uint8_t> file = authoring::BuildHnm(m);
    const size_t second = 68 + 12;
    // The size is overwritten in place, low byte first, because the writer would store one that
    // matches the payload.
    for (int i = 0; i < 4; ++i) file[second + i] = static_cast<uint8_t>(c.claimed >> (8 * i));
    // The frame holds its two chunks and nothing else: 12 bytes for the second.
    ASSERT_EQ(file.size(), second + 12);
    const uint8_t* area = file.data() + 68;
    const size_t size = file.size() - 68;
    size_t offset = 0;
    HnmChunk chunk;
    ASSERT_TRUE(NextHnmChunk(area, size, offset, chunk));
    EXPECT_TRUE(chunk.Is("IX"));
    EXPECT_FALSE(NextHnmChunk(area, size, offset, chunk));
    EXPECT_FALSE(FindHnmChunk(area, size, c.tag, c.instance, chunk));
    EXPECT_FALSE(FindHnmSoundChunk(area, size, 1, chunk));
    // The same bytes with room for the claimed size: found, payload inside the area.
    file.resize(second + ((c.claimed + 3) & ~3u), 0);
    ASSERT_TRUE(FindHnmChunk(file.data() + 68, file.size() - 68, c.tag, c.instance, chunk));
    // The payload ends at n, before the padding: for n = 17 the file grows by 20 bytes from the
    // chunk's start, but the length is 20 - 3 - 8 = 9.
    EXPECT_EQ(chunk.payload + chunk.length, file.data() + second + c.claimed);
  }
}

// The kind decides, not the place in the frame: IX wins over JP, and JP over XV, even when stored
// last. An IX of instance 1 does not count as a picture.
TEST(HnmChunks, PictureIsTheFirstOfIxJpXvWithInstance0) {
  struct Case {
    std::vector<std::pair<std::string, uint8_t>> chunks;
    HnmPicture picture;
    std::string tag;
  } cases[] = {
      {{{"JP", 0}, {"XV", 0}, {"IX", 0}}, HnmPicture::kIx, "IX"},
      {{{"XV", 0}, {"JP", 0}}, HnmPicture::kJpeg, "JP"},
      {{{"AA", 0}, {"XV", 0}}, HnmPicture::kXvid, "XV"},
      {{{"IX", 1}, {"AL", 0}, {"AA", 0}}, HnmPicture::kNone, ""},
  };
  for (const Case& c : cases) {
    HnmMovieSpec m = Movie(0);
    m.frames.emplace_back();
    for (const auto& [tag, instance] : c.chunks)
      m.frames[0].chunks.push_back(HnmChunkSpec{tag, instance, Bytes(3), -1});
    std::vector<uint8_t> file = authoring::BuildHnm(m);
    HnmChunk chunk;
    EXPECT_EQ(FindHnmPicture(file.data() + 68, file.size() - 68, chunk), c.picture) << c.tag;
    // With no picture found there is no chunk to look at, so the tag is left unchecked.
    if (!c.tag.empty()) {
      EXPECT_TRUE(chunk.Is(c.tag.c_str()));
    }
  }
}

TEST(HnmReader, ReadsFramesInOrderAndLoops) {
  std::vector<uint8_t> file = authoring::BuildHnm(Movie(3));
  file[64 + 3] = 0xAB;  // the high byte of a frame word is not read
  std::istringstream in = Stream(file);
  CHnmReader reader;
  ASSERT_EQ(reader.Open(in), kHnmOk);
  // The second pass repeats the same checks after Rewind, which must bring the reader back to
  // frame 0 with its index restarted.
  for (int pass = 0; pass < 2; ++pass) {
    for (int f = 0; f < 3; ++f) {
      ASSERT_EQ(reader.ReadFrame(), kHnmOk);
      EXPECT_EQ(reader.FrameIndex(), f);
      HnmChunk chunk;
      ASSERT_EQ(FindHnmPicture(reader.Chunks(), reader.ChunksSize(), chunk), HnmPicture::kIx);
      EXPECT_EQ(chunk.length, 10u + f);
      EXPECT_EQ(chunk.payload[0], f);
    }
    EXPECT_TRUE(reader.AtEnd());
    testsupport::LogCapture log;
    // Reading past the last frame is an error, not a silent loop; the caller has to rewind before
    // it reads on.
    EXPECT_EQ(reader.ReadFrame(), kHnmReadError);
    ASSERT_TRUE(reader.Rewind());
  }
}

// One buffer serves every frame: a smaller frame after a larger one reuses it.
TEST(HnmReader, ReusesItsFrameBuffer) {
  // The larger frame comes first, so the second one fits in what is already allocated. The reuse
  // also means that a pointer from Chunks() shows the new frame's data after the next read.
  HnmMovieSpec m = Movie(0);
  m.frames.push_back({{HnmChunkSpec{"IX", 0, Bytes(400), -1}}});
  m.frames.push_back({{HnmChunkSpec{"IX", 0, Bytes(40), -1}}});
  std::vector<uint8_t> file = authoring::BuildHnm(m);
  std::istringstream in = Stream(file);
  CHnmReader reader;
  ASSERT_EQ(reader.Open(in), kHnmOk);
  ASSERT_EQ(reader.ReadFrame(), kHnmOk);
  const uint8_t* first = reader.Chunks();
  ASSERT_EQ(reader.ReadFrame(), kHnmOk);
  EXPECT_EQ(reader.Chunks(), first);
  // 8 bytes of head and 40 of payload: the size follows the current frame, not the 408 bytes the
  // buffer held before.
  EXPECT_EQ(reader.ChunksSize(), 48u);
}

// Open answers for the header, the frame count and the presence of a first frame word; a bad frame
// size or a cut body shows only when that frame is read. Each frame here takes 24 bytes with its
// word, so dropping 30 removes the second and cuts into the first.
TEST(HnmReader, RefusesDamagedFrames) {
  const std::vector<uint8_t> good = authoring::BuildHnm(Movie(2));
  struct Case {
    const char* name;
    size_t at;  // byte of the file changed (0: none)
    uint32_t word;
    size_t keep;  // bytes of the file kept
    HnmResult open, first;
    const char* log;
  } cases[] = {
      {"frame size 0", 64, 0, good.size(), kHnmOk, kHnmBadFrame, "taille 0"},
      {"frame size 3", 64, 3, good.size(), kHnmOk, kHnmBadFrame, "taille 3"},
      // bounded by the bytes left, not allocated from the 24-bit size
      {"frame size past the end", 64, 0xFFFFFF, good.size(), kHnmOk, kHnmReadError, "il en reste"},
      {"truncated body", 0, 0, good.size() - 30, kHnmOk, kHnmReadError, "il en reste"},
      {"no frame word", 0, 0, 66, kHnmReadError, kHnmReadError, "n'en contient pas"},
      {"frame count beyond the file", 16, 100, good.size(), kHnmReadError, kHnmReadError,
       "100 images"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file(good.begin(), good.begin() + static_cast<long>(c.keep));
    // One byte is enough, since both the true count of 2 and the 100 put in its place fit in the
    // low byte. A hundred frame words alone would need 400 bytes, more than the file has.
    if (c.at == 16) file[16] = static_cast<uint8_t>(c.word);
    if (c.at == 64)
      for (int i = 0; i < 4; ++i) file[64 + i] = static_cast<uint8_t>(c.word >> (8 * i));
    // The capture starts before Open because some cases fail, and log their message, there.
    testsupport::LogCapture log;
    std::istringstream in = Stream(file);
    CHnmReader reader;
    EXPECT_EQ(reader.Open(in), c.open) << c.name;
    if (c.open == kHnmOk) {
      EXPECT_EQ(reader.ReadFrame(), c.first) << c.name;
    }
    EXPECT_TRUE(log.Contains(c.log)) << c.name << ": " << log.Text();
  }
}

}  // namespace
