// Tests of the JP6 loader and the JPEG decoder: the three layouts in cube-face order, the
// writer's round trip, refused and damaged files, alpha and depth chunks, write failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PanoramaFixtures.h"
#include "panorama/Jp6Loader.h"
#include "support/LogCapture.h"

using namespace Vorngen;
using authoring::BuildJp6;
using authoring::CubeFixture;
using authoring::Jp6Fixture;
using panoramatest::DataRoot;
using panoramatest::Decoded;
using panoramatest::MakeImage;
using panoramatest::Pixels;

namespace {

constexpr int kSize = 48;

class Jp6LoaderTest : public ::testing::Test {
 protected:
  // A loader whose version check failed refuses to open or create files, so every test in this
  // fixture starts from a passed check.
  Jp6LoaderTest() { loader.CheckVersion("v2.00.00"); }
  // Each call writes the same p.jp6 again, so tests that open several fixtures in a row close the
  // loader in between.
  bool OpenFixture(const Jp6Fixture& f) {
    root.Put("p.jp6", BuildJp6(f));
    return loader.Open("p.jp6");
  }
  // The root is declared before the loader because the loader is built from root.files. Members
  // are destroyed in reverse order, so the loader can still close its file.
  DataRoot root;
  CJP6Loader loader{root.files};
};

TEST_F(Jp6LoaderTest, EveryLayoutHandsOutTheCubeFacesInOrder) {
  for (uint32_t format : {kJp6FormatChunked, kJp6FormatBare, kJp6FormatOld}) {
    SCOPED_TRACE(format);
    const Jp6Fixture f = CubeFixture(kSize, format);
    ASSERT_TRUE(OpenFixture(f));
    // The old layout stores no face size: the first JPEG gives it.
    EXPECT_EQ(loader.GetWidth(), kSize);
    EXPECT_EQ(loader.GetHeight(), kSize);
    for (int k = 0; k < kJp6FaceCount; ++k) {
      // The flags the reader makes for an old file carry the cube face bit.
      if (format == kJp6FormatOld) {
        // The shift binds tighter than the or: for k = 3 this is 64 | 8 = 72.
        EXPECT_EQ(loader.GetHeader().entries[k].flags, 64u | 1u << k);
      }
      CMipImage face;
      MakeImage(face, kSize, kSize, kFormatR8G8B8);
      ASSERT_TRUE(loader.ReadFace(face)) << k;
      // The expected pixels come from decoding the fixture's own JPEG for that cube face, so a
      // face handed out in the wrong order shows up as different pixels.
      EXPECT_EQ(Pixels(face), Decoded(f.faces[k].jpeg)) << "cube face " << k;
    }
    CMipImage extra;
    MakeImage(extra, kSize, kSize, kFormatR8G8B8);
    // After six faces a further read fails and does not start over.
    EXPECT_FALSE(loader.ReadFace(extra));
    loader.Close();
  }
}

// Files laid out here byte by byte from the format: which face each entry (or old-layout
// position) holds is written out below, not taken from the reader's or the writer's tables.
std::string HandLaidJp6(uint32_t format, int size) {
  // Cube face held by entry i (0x20000, 0x20001) and by file position i (0x10000).
  const int kCurrent[kJp6FaceCount] = {1, 3, 0, 4, 5, 2};
  // The first JPEG of an old file therefore holds cube face 2, and cube face 0 is the fifth.
  const int kOld[kJp6FaceCount] = {2, 3, 4, 5, 0, 1};
  const bool old = format == kJp6FormatOld, chunked = format == kJp6FormatChunked;
  // The current header is 14 bytes plus six entries of 16, which makes 110. The old one is 16
  // bytes plus six offsets of 4, which makes 40.
  std::string bytes(old ? 40 : 110, '\0');
  // Writes the lowest byte first, so 0x20000 over four bytes becomes 00 00 02 00.
  auto put = [&bytes](size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  // The explicit length of 4 keeps the closing zero byte, which a plain literal would lose.
  bytes.replace(0, 4, std::string("JP6\0", 4));
  put(4, format, 4);
  if (!old) {
    put(8, static_cast<uint32_t>(size), 2);
    put(10, static_cast<uint32_t>(size), 2);
    bytes[12] = 24;
    bytes[13] = 6;
  }
  for (int i = 0; i < kJp6FaceCount; ++i) {
    const std::vector<uint8_t> jpeg = authoring::CubeFaceJpeg(old ? kOld[i] : kCurrent[i], size);
    // Taken before anything is appended, so it points at the chunk tag in a chunked file and at
    // the JPEG itself in the other two layouts.
    const uint32_t offset = static_cast<uint32_t>(bytes.size());
    if (chunked) {
      bytes += std::string("JPG\0", 4);
      bytes.append(4, '\0');
      // A chunk's length counts its own four bytes but not the tag: a JPEG of 500 bytes gets 504.
      put(offset + 4, static_cast<uint32_t>(jpeg.size() + 4), 4);
    }
    bytes.append(jpeg.begin(), jpeg.end());
    // The entry's length covers the whole chunk, tag included: the same 500 bytes give 508 in a
    // chunked file and 500 in a bare one.
    const uint32_t length = static_cast<uint32_t>(bytes.size()) - offset;
    if (old) {
      // The old table has offsets only; neither lengths nor flags are stored.
      put(16 + 4 * i, offset, 4);
    } else {
      put(14 + 16 * i, 16, 4);
      // Entry 2, for example, starts at byte 14 + 32 = 46, with its offset at 50, its length at 54
      // and its flags at 58.
      put(14 + 16 * i + 4, offset, 4);
      put(14 + 16 * i + 8, length, 4);
      // The bit follows the entry's position and not the cube face it holds: entry 2 gets bit 2
      // although it holds cube face 0.
      put(14 + 16 * i + 12, 64u | 1u << i, 4);
    }
  }
  return bytes;
}

TEST_F(Jp6LoaderTest, FilesLaidOutByHandReadAsTheCubeFaces) {
  for (uint32_t format : {kJp6FormatChunked, kJp6FormatBare, kJp6FormatOld}) {
    SCOPED_TRACE(format);
    root.Put("h.jp6", HandLaidJp6(format, 16));
    ASSERT_TRUE(loader.Open("h.jp6")) << loader.GetRefusal();
    EXPECT_EQ(loader.GetWidth(), 16);
    EXPECT_EQ(loader.GetHeight(), 16);
    for (int k = 0; k < kJp6FaceCount; ++k) {
      CMipImage face;
      MakeImage(face, 16, 16, kFormatR8G8B8);
      ASSERT_TRUE(loader.ReadFace(face)) << k;
      // The k-th read must give cube face k wherever it lies in the file. In the current layouts
      // the first read has to go to entry 2, in the old one to position 4.
      EXPECT_EQ(Pixels(face), Decoded(authoring::CubeFaceJpeg(k, 16))) << "cube face " << k;
    }
    loader.Close();
  }
}

TEST_F(Jp6LoaderTest, WrittenFileReadsBackTheSameFaces) {
  const Jp6Fixture f = CubeFixture(kSize);
  CMipImage description;
  MakeImage(description, kSize, kSize, kFormatR8G8B8);
  root.Declare("w.jp6");
  ASSERT_TRUE(loader.CreateFile("w.jp6", description));
  // Entries in file order hold cube faces 1, 3, 0, 4, 5, 2.
  for (int cube : {1, 3, 0, 4, 5, 2}) {
    const auto& jpeg = f.faces[cube].jpeg;
    // Flag 64 writes the face's JPEG. An alpha chunk written straight after it belongs to the same
    // face, so cube face 0 gets its alpha inside the loop before the next JPEG starts.
    ASSERT_TRUE(loader.WriteFace(64, jpeg.data(), static_cast<int>(jpeg.size())));
    if (cube == 0) {
      // Each pair is a pixel count less one and a value: 256 pixels of 9, then 256 of 10. Together
      // they fill the 512 pixels of the 32 x 16 image read back below.
      const uint8_t runs[] = {255, 9, 255, 10};
      ASSERT_TRUE(loader.WriteFace(256, runs, sizeof runs));
    }
  }
  ASSERT_TRUE(loader.Finish());
  loader.Close();
  // The same bytes as the fixture writer's, but for the alpha chunk of cube face 0.
  ASSERT_TRUE(loader.Open("w.jp6"));
  EXPECT_EQ(loader.GetHeader().format, kJp6FormatChunked);
  for (int k = 0; k < kJp6FaceCount; ++k) {
    CMipImage face;
    MakeImage(face, kSize, kSize, kFormatR8G8B8);
    ASSERT_TRUE(loader.ReadFace(face));
    EXPECT_EQ(Pixels(face), Decoded(f.faces[k].jpeg)) << k;
    CMipImage alpha;
    MakeImage(alpha, 32, 16, kFormatA8R8G8B8);
    // Only cube face 0 has alpha. For the others the call returns false but still fills the
    // image's alpha with 255, which the next two checks look at.
    EXPECT_EQ(loader.ReadAux(alpha, 256), k == 0) << k;
    EXPECT_EQ(alpha.Row(0)[3], k == 0 ? 9 : 255);
    // Row 15 holds pixels 480 to 511, which lie in the second run.
    EXPECT_EQ(alpha.Row(15)[4 * 31 + 3], k == 0 ? 10 : 255);
  }
}

TEST_F(Jp6LoaderTest, OpenRefusesWhatItCannotShow) {
  struct Case {
    const char* what;
    // Applied to the finished header as the fixture is built, so the face data stays intact and
    // only the header is wrong.
    std::function<void(JP6Header&)> edit;
    const char* refusal;  // a part of the reason; null: the file opens
  } cases[] = {
      {"magic with any fourth byte", [](JP6Header& h) { h.magic[3] = 'X'; }, nullptr},
      {"format 0", [](JP6Header& h) { h.format = 0; }, "format 0x0 is none of"},
      {"format 0x20002", [](JP6Header& h) { h.format = 0x20002; }, "format 0x20002"},
      {"format 0x1FFFF", [](JP6Header& h) { h.format = 0x1FFFF; }, "format 0x1FFFF"},
      {"magic JP5", [](JP6Header& h) { h.magic[2] = '5'; }, "not a JP6 file"},
      {"face size 0", [](JP6Header& h) { h.faceWidth = 0; }, "face size 0x8 is not 1 to 1024"},
      {"face height 1025", [](JP6Header& h) { h.faceHeight = 1025; }, "face size 8x1025"},
      {"face size 1024", [](JP6Header& h) { h.faceWidth = h.faceHeight = 1024; }, nullptr},
      {"offset past the end", [](JP6Header& h) { h.entries[3].offset = 0x7FFFFFF0; },
       "entry 3: face data at offset 2147483632"},
      {"size past the end", [](JP6Header& h) { h.entries[5].size += 1; }, "entry 5: "},
      {"size that wraps", [](JP6Header& h) { h.entries[2].size = 0xFFFFFFF0; }, "entry 2: "},
      {"offset inside the header", [](JP6Header& h) { h.entries[1].offset = 4; }, "entry 1: "},
      {"chunked face shorter than a chunk", [](JP6Header& h) { h.entries[4].size = 7; },
       "entry 4: "},
  };
  // The size that wraps is there for 32-bit sums: an offset of 1000 plus 0xFFFFFFF0 would come to
  // 984 and seem to lie inside the file. A chunked face needs at least 8 bytes, 4 for the tag and
  // 4 for the length, so 7 is refused. A header size of 1024 opens although the JPEGs are 8 x 8,
  // because the pictures are compared with it only when a face is read.
  for (const Case& c : cases) {
    Jp6Fixture f = CubeFixture(8);
    f.editHeader = c.edit;
    EXPECT_EQ(OpenFixture(f), !c.refusal) << c.what;
    if (c.refusal) {
      // In the expected texts "0x8" after "face size" means 0 by 8, while "0x0" after "format" is
      // a hexadecimal number.
      EXPECT_NE(loader.GetRefusal().find(c.refusal), std::string::npos)
          << c.what << ": " << loader.GetRefusal();
    } else {
      EXPECT_EQ(loader.GetRefusal(), "") << c.what;
    }
    loader.Close();
  }
  root.Declare("missing.jp6");
  EXPECT_FALSE(loader.Open("missing.jp6"));
  // 60 bytes end in the middle of the 110-byte header.
  root.Put("short.jp6", BuildJp6(CubeFixture(8)).substr(0, 60));
  EXPECT_FALSE(loader.Open("short.jp6"));
}

TEST_F(Jp6LoaderTest, OldLayoutWithOffsetsOutOfOrderIsRefused) {
  Jp6Fixture f = CubeFixture(8, kJp6FormatOld);
  // With no lengths in this layout, the swap shows only in the order of the offsets.
  f.editHeader = [](JP6Header& h) { std::swap(h.entries[1].offset, h.entries[2].offset); };
  EXPECT_FALSE(OpenFixture(f));
}

TEST_F(Jp6LoaderTest, DamagedFacesFailWithoutAdvancingPastThem) {
  struct Case {
    const char* what;
    std::function<void(Jp6Fixture&)> damage;
    const char* refusal;
  } cases[] = {
      {"chunk tagged ZBF", [](Jp6Fixture& f) { f.faces[0].jpegTag = "ZBF"; },
       "the face chunk is tagged \"ZBF\", not \"JPG\""},
      {"chunk length under 4", [](Jp6Fixture& f) { f.faces[0].jpegLengthDelta = -100000; },
       "the face chunk's length"},
      {"chunk longer than the face", [](Jp6Fixture& f) { f.faces[0].jpegLengthDelta = 9; },
       "the face chunk's length"},
      {"stream that is not a JPEG", [](Jp6Fixture& f) { f.faces[0].jpeg.assign(300, 7); },
       "the face is not a JPEG picture"},
  };
  for (const Case& c : cases) {
    Jp6Fixture f = CubeFixture(kSize);
    c.damage(f);
    f.faceWidth = f.faceHeight = kSize;
    // The file still opens: the header is sound, and the damage inside the face data is found by
    // ReadFace.
    ASSERT_TRUE(OpenFixture(f)) << c.what;
    CMipImage face;
    MakeImage(face, kSize, kSize, kFormatR8G8B8);
    EXPECT_FALSE(loader.ReadFace(face)) << c.what;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // refusal begins with the expected text.
    EXPECT_EQ(loader.GetRefusal().rfind(c.refusal, 0), 0u) << loader.GetRefusal();
    // The index stays on the damaged face, so a second read would meet the same face again. A face
    // that fails later, in decoding or in its size, is passed over instead, as the next test
    // shows.
    EXPECT_EQ(loader.GetFaceIndex(), 0) << c.what;
    loader.Close();
  }
}

TEST_F(Jp6LoaderTest, FaceThatDoesNotDecodeOrDiffersInSizeFails) {
  testsupport::LogCapture log;
  Jp6Fixture f = CubeFixture(kSize);
  // A Huffman table whose codes overflow: the header reads, the decoding fails.
  std::vector<uint8_t>& bad = f.faces[0].jpeg;
  // FF C4 marks a Huffman table: two bytes of length and one of table id follow, then sixteen
  // counts of codes by bit length, at i + 5 to i + 20.
  for (size_t i = 0; i + 21 < bad.size(); ++i)
    if (bad[i] == 0xFF && bad[i + 1] == 0xC4) {
      int total = 0;
      for (int k = 0; k < 16; ++k) total += std::exchange(bad[i + 5 + k], 0);
      // All codes are now claimed to be one bit long, where at most two fit. The total is
      // unchanged, so the segment's length still agrees with its contents and only the table
      // itself is invalid.
      bad[i + 5] = static_cast<uint8_t>(total);
      break;
    }
  f.faces[1].jpeg = authoring::CubeFaceJpeg(1, kSize / 2);
  f.faceWidth = f.faceHeight = kSize;
  ASSERT_TRUE(OpenFixture(f));
  CMipImage face;
  MakeImage(face, kSize, kSize, kFormatR8G8B8);
  EXPECT_FALSE(loader.ReadFace(face));
  EXPECT_TRUE(log.Contains("Jpg ")) << log.Text();
  EXPECT_EQ(loader.GetRefusal(), "the face's JPEG does not decode");
  // This read already deals with cube face 1, the half-size picture: a face that fails to decode
  // is left behind.
  EXPECT_FALSE(loader.ReadFace(face));
  EXPECT_EQ(loader.GetRefusal(), "the face's JPEG is 24x24, the header's face size 48x48");
  EXPECT_TRUE(loader.ReadFace(face));
  // A successful read clears the refusal left by the one before.
  EXPECT_EQ(loader.GetRefusal(), "");
}

TEST_F(Jp6LoaderTest, AlphaRunsStopAtTheLastPixelAndOnlyTouch32BitImages) {
  Jp6Fixture f = CubeFixture(8);
  // Pixels 0 to 3 get 100. The second run would reach pixel 259 but is cut at pixel 63, the last
  // of the image, so the third pair and its value 201 are never used.
  f.faces[0].alphaRuns = {3, 100, 255, 200, 255, 201};  // 4 + 256 + 256 pixels for 8 x 8
  f.faces[1].alpha.assign(64, 77);
  f.faces[1].depth.assign(40, 1);  // passed over on the way to the alpha chunk
  ASSERT_TRUE(OpenFixture(f));
  CMipImage face;
  MakeImage(face, 8, 8, kFormatR8G8B8);
  ASSERT_TRUE(loader.ReadFace(face));
  CMipImage alpha;
  // Rows lie 10 pixels apart for a width of 8, so a writer that ignored the pitch would put alpha
  // into the two padding pixels.
  alpha.Create(8, 8, CPixelFormat(kFormatA8R8G8B8), 10);  // pitch past the width
  alpha.Lock(0);
  std::memset(alpha.pixels, 0, alpha.RowStride() * 8);
  EXPECT_TRUE(loader.ReadAux(alpha, 256));
  EXPECT_EQ(alpha.Row(0)[3], 100);
  EXPECT_EQ(alpha.Row(0)[4 * 4 + 3], 200);
  EXPECT_EQ(alpha.Row(7)[4 * 7 + 3], 200);
  EXPECT_EQ(alpha.Row(0)[4 * 8 + 3], 0);  // padding untouched
  const std::vector<uint8_t> before = Pixels(face);
  EXPECT_FALSE(loader.ReadAux(face, 256));  // a 24-bit image has no alpha to write
  EXPECT_EQ(Pixels(face), before);
  // The refused alpha request did not disturb the position: the next read gives cube face 1.
  ASSERT_TRUE(loader.ReadFace(face));
  EXPECT_TRUE(loader.ReadAux(alpha, 256));
  EXPECT_EQ(alpha.Row(5)[4 * 2 + 3], 77);
  // The depth chunk that the alpha request passed over can still be asked for afterwards.
  EXPECT_TRUE(loader.ReadAux(alpha, 128));
  // Flag 64 stands for the face picture itself and is not accepted as an extra chunk.
  EXPECT_FALSE(loader.ReadAux(alpha, 64));
}

TEST_F(Jp6LoaderTest, AlphaWithoutChunkOrOnBareFiles) {
  Jp6Fixture bare = CubeFixture(8, kJp6FormatBare);
  bare.editHeader = [](JP6Header& h) { h.entries[2].flags |= kJp6HasAlpha; };  // cube face 0
  ASSERT_TRUE(OpenFixture(bare));
  CMipImage face, alpha;
  MakeImage(face, 8, 8, kFormatR8G8B8);
  MakeImage(alpha, 8, 8, kFormatA8R8G8B8);
  // Starting from zero tells the two failures below apart: with the flag set but no chunk the
  // alpha stays 0, without the flag it is filled with 255.
  std::memset(alpha.pixels, 0, 8 * 8 * 4);
  EXPECT_FALSE(loader.ReadAux(alpha, 256));  // before any face
  ASSERT_TRUE(loader.ReadFace(face));
  EXPECT_FALSE(loader.ReadAux(alpha, 256));  // flag set, but no chunks in a bare file
  EXPECT_EQ(alpha.Row(3)[3], 0);
  ASSERT_TRUE(loader.ReadFace(face));
  EXPECT_FALSE(loader.ReadAux(alpha, 256));  // no flag: alpha 255
  EXPECT_EQ(alpha.Row(3)[3], 255);
  EXPECT_EQ(alpha.Row(7)[4 * 7 + 3], 255);
}

TEST_F(Jp6LoaderTest, ChunkWalkStopsOnAChunkLengthUnderFour) {
  Jp6Fixture f = CubeFixture(8);
  f.faces[0].depth.assign(4, 0);
  // The alpha chunk lies behind the broken one, so the read at the end may succeed only if the
  // walk wrongly carries on.
  f.faces[0].alpha.assign(64, 1);
  std::string bytes;
  {
    bytes = BuildJp6(f);
    // The "ZBF" chunk follows the face chunk of cube face 0 (entry 2): give it length 2.
    JP6Header h = ParseJp6Header(reinterpret_cast<const uint8_t*>(bytes.data()));
    // With a face at 1000 and a first length of 504, the next chunk starts at 1000 + 4 + 504 =
    // 1508 and its length field at 1512.
    const uint32_t at = h.entries[2].offset;
    const uint32_t first = *reinterpret_cast<const uint32_t*>(&bytes[at + 4]);
    ASSERT_EQ(bytes.substr(at + 4 + first, 3), "ZBF");
    // Only the two low bytes need changing, since the depth chunk is short and the upper two are
    // already zero. A length counts its own four bytes, so stepping on by 2 would land inside the
    // length field.
    bytes[at + 4 + first + 4] = 2;
    bytes[at + 4 + first + 5] = 0;
  }
  root.Put("p.jp6", bytes);
  ASSERT_TRUE(loader.Open("p.jp6"));
  CMipImage face, alpha;
  MakeImage(face, 8, 8, kFormatR8G8B8);
  MakeImage(alpha, 8, 8, kFormatA8R8G8B8);
  ASSERT_TRUE(loader.ReadFace(face));
  EXPECT_FALSE(loader.ReadAux(alpha, 256));
}

// A loader that goes with its file open closes it: what it wrote reaches the disk, and no file
// is left open after reading.
TEST_F(Jp6LoaderTest, DestructorClosesTheFile) {
  CMipImage description;
  MakeImage(description, 8, 8, kFormatR8G8B8);
  root.Declare("w.jp6");
  {
    CJP6Loader writer(root.files);
    writer.CheckVersion("v2.00.00");
    ASSERT_TRUE(writer.CreateFile("w.jp6", description));
  }
  // The header is on disk as soon as the file is created, so without any faces the file is exactly
  // that long. The inner block ends the writer before the file is read.
  EXPECT_EQ(root.Get("w.jp6").size(), static_cast<size_t>(kJp6HeaderSize));
  root.Put("p.jp6", BuildJp6(CubeFixture(8)));
  {
    CJP6Loader reader(root.files);
    reader.CheckVersion("v2.00.00");
    ASSERT_TRUE(reader.Open("p.jp6"));
    EXPECT_EQ(panoramatest::OpenFileCount(root.files), 1);
  }
  EXPECT_EQ(panoramatest::OpenFileCount(root.files), 0);
}

TEST_F(Jp6LoaderTest, VersionOtherThanV2RefusesEverything) {
  root.Put("p.jp6", BuildJp6(CubeFixture(8)));
  root.Declare("n.jp6");
  CMipImage description;
  MakeImage(description, 8, 8, kFormatR8G8B8);
  // The version must match exactly: a capital letter, a trailing space or a missing digit is
  // enough to refuse it.
  for (const char* version : {"V2.00.00", "v2.00.00 ", "v2.00.0", "v1.00.00", ""}) {
    CJP6Loader other(root.files);
    // A good check comes first, so the test also shows that a later failed one takes the
    // permission away again.
    other.CheckVersion("v2.00.00");
    EXPECT_FALSE(other.CheckVersion(version)) << version;
    EXPECT_FALSE(other.Open("p.jp6")) << version;
    EXPECT_FALSE(other.CreateFile("n.jp6", description)) << version;
  }
}

TEST_F(Jp6LoaderTest, WriterRefusesLongTagsAndReportsWriteFailures) {
  CMipImage description;
  MakeImage(description, 8, 8, kFormatR8G8B8);
  CMipImage wrongDepth;
  MakeImage(wrongDepth, 8, 8, kFormatA8R8G8B8);
  root.Declare("w.jp6");
  EXPECT_FALSE(loader.CreateFile("w.jp6", wrongDepth));
  ASSERT_TRUE(loader.CreateFile("w.jp6", description));
  // The position before and after shows that a refused tag leaves no bytes behind. Three letters
  // and a zero byte fill the four bytes of a tag, so four letters are too long.
  const int before = loader.Decoder()->Tell();
  EXPECT_FALSE(loader.BeginChunk("ABCD"));
  EXPECT_EQ(loader.Decoder()->Tell(), before);
  const std::vector<uint8_t> jpeg = authoring::CubeFaceJpeg(0, 8);
  ASSERT_TRUE(loader.WriteFace(64, jpeg.data(), static_cast<int>(jpeg.size())));
  EXPECT_FALSE(loader.WriteFace(256, nullptr, 0));
  // The writer accepts 64 and 256 with data elsewhere in these tests; 32 names no chunk it can
  // write.
  EXPECT_FALSE(loader.WriteFace(32, jpeg.data(), 4));
  // The file closed behind the loader's back: every write now fails.
  root.files.CloseAllExcept(0);
  EXPECT_FALSE(loader.WriteFace(64, jpeg.data(), static_cast<int>(jpeg.size())));
  EXPECT_FALSE(loader.EndChunk());
  EXPECT_FALSE(loader.Finish());
}

TEST(Jp6Format, AlphaRunsCodeAtMost256PixelsAPair) {
  std::vector<uint8_t> alpha(300, 9);
  alpha.push_back(4);
  // The 300 pixels of 9 split into 256 and 44, coded as 255 and 43, and the single 4 has count 0.
  EXPECT_EQ(EncodeAlphaRuns(alpha.data(), alpha.size()),
            (std::vector<uint8_t>{255, 9, 43, 9, 0, 4}));
  std::vector<uint8_t> back(400, 0);
  const std::vector<uint8_t> runs = EncodeAlphaRuns(alpha.data(), alpha.size());
  // The limit of 400 exceeds what the runs hold, so decoding ends with the data and returns the
  // 301 pixels it produced.
  EXPECT_EQ(
      DecodeAlphaRuns(runs.data(), runs.size(), 400, [&](size_t i, uint8_t v) { back[i] = v; }),
      301u);
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 301), alpha);
}

TEST(Jp6Format, ErrorTexts) {
  char text[64];
  CJP6Loader::ErrorText(-8101, text);
  EXPECT_STREQ(text, "Erreur de lecture !");
  CJP6Loader::ErrorText(-8110, text);
  EXPECT_STREQ(text, "Erreur d'écriture !");
  // A code just beside a known one gets the general text.
  CJP6Loader::ErrorText(-8100, text);
  EXPECT_STREQ(text, "Erreur inconu !");
}

TEST(JpegDecoder, HeaderReadChecksTheSizeAgainstTheFile) {
  DataRoot root;
  const std::vector<uint8_t> jpeg = authoring::CubeFaceJpeg(2, 16);
  root.Put("f.jpg", std::string(jpeg.begin(), jpeg.end()));
  FileHandle file = 0;
  ASSERT_TRUE(root.files.Open(file, "f.jpg", "rb"));
  CJpegDecoder decoder(root.files, file);
  // Until told otherwise the decoder takes the whole file as its data.
  EXPECT_EQ(decoder.GetDataSize(), static_cast<int>(jpeg.size()));
  decoder.SetDataSize(static_cast<int>(jpeg.size()) + 1);
  EXPECT_FALSE(decoder.ReadHeader());
  decoder.SetDataSize(-5);
  EXPECT_FALSE(decoder.ReadHeader());
  decoder.SetDataSize(static_cast<int>(jpeg.size()));
  // The two refused attempts leave the decoder usable: once the size is right, the header reads
  // from the same file.
  ASSERT_TRUE(decoder.ReadHeader());
  EXPECT_EQ(decoder.GetWidth(), 16);
  CMipImage small;
  // Half the picture's width, so decoding into it must fail.
  MakeImage(small, 8, 16, kFormatR8G8B8);
  EXPECT_FALSE(decoder.ReadImage(small));
  root.files.Close(file);
}

TEST(JpegDecoder, FrameScanFindsSizeAndFormatAndStopsAtTheEnd) {
  DataRoot root;
  const std::vector<uint8_t> jpeg = authoring::CubeFaceJpeg(2, 24);
  root.Put("f.jpg", std::string(jpeg.begin(), jpeg.end()));
  root.Put("zeros.jpg", std::string(100, '\0'));
  // The cut file begins like a real JPEG but ends before the scan can find a frame header. The
  // file of zeros has no marker at all, so the scan has to stop at the end of the file.
  root.Put("cut.jpg", std::string(jpeg.begin(), jpeg.begin() + 30));
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"f.jpg", true}, {"zeros.jpg", false}, {"cut.jpg", false}};
  for (const Case& c : cases) {
    FileHandle file = 0;
    ASSERT_TRUE(root.files.Open(file, c.name, "rb"));
    CJpegDecoder decoder(root.files, file);
    EXPECT_EQ(decoder.ScanFrameHeader(), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(decoder.GetWidth(), 24);
      EXPECT_EQ(decoder.GetHeight(), 24);
      EXPECT_EQ(decoder.GetPixelFormat(), CPixelFormat(kFormatR8G8B8));
    }
    root.files.Close(file);
  }
}

}  // namespace
