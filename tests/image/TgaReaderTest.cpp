/*
 * Checks the TGA reader and WriteTga by feeding in files, built by BuildTga or byte by byte, and
 * comparing the decoded pixels, with row 0 as the top row. Load runs the whole LoadImage path.
 * Other tests call the stages on one stream: ReadHeader, then ReadPalette for a colour-mapped
 * file, then ReadPixels. That order matters because each stage starts where the one before left
 * the stream. Damaged or short input must give false, and several tests also capture the log to
 * see that the refusal was reported.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "ImageFixtures.h"
#include "authoring/TgaWriter.h"
#include "image/ImageCopy.h"
#include "image/TgaReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace Vorngen;
using authoring::BuildTga;
using authoring::TgaFixture;
using imagetest::Fill;
using imagetest::GetPixel;
using imagetest::SetPixel;

namespace {

// Rounds the depth up to whole bytes, so 15 bits give 0xFFFF and not 0x7FFF: the spare top bit of
// a 15-bit pixel gets random data too and must come back as stored. Four bytes are handled apart
// because shifting a 32-bit value by 32 is undefined.
uint32_t ValueMask(int bits) {
  int bytes = (bits + 7) / 8;
  return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
}

// A fixed seed repeats the same values on each run, and a nonzero distinct keeps them below that
// number, as palette indices need. The runs are five values long and start at 3, 14, 25 and so on.
// In a picture 13 wide, the one at 25 starts on the last pixel of row 1 and continues in row 2,
// which gives packets a row end to cross.
std::vector<uint32_t> RandomValues(size_t n, int bits, uint32_t seed, int distinct = 0) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> v(n);
  for (auto& x : v) x = (distinct ? rng() % distinct : rng()) & ValueMask(bits);
  // some runs, so run-length packets of both kinds appear
  for (size_t i = 3; i + 5 < n; i += 11) std::fill(v.begin() + i, v.begin() + i + 5, v[i]);
  return v;
}

struct Loaded {
  bool ok;
  CMipImage image, palette;
};

// The result is stored beside the images instead of being asserted, so a test can also look at
// what a failed load left in them.
std::unique_ptr<Loaded> Load(const std::string& bytes) {
  auto l = std::make_unique<Loaded>();
  std::istringstream in(bytes);
  l->ok = TgaReader::LoadImage(in, l->image, l->palette);
  return l;
}

TEST(TgaReader, ReadsEveryTypeDepthAndRowOrder) {
  struct Case {
    uint8_t type, depth, entrySize;
    int format;
  } cases[] = {
      {2, 8, 0, kFormatPalette8},    {2, 15, 0, kFormatR5G5B5},   {2, 16, 0, kFormatR5G5B5},
      {2, 24, 0, kFormatR8G8B8},     {2, 32, 0, kFormatA8R8G8B8}, {10, 8, 0, kFormatPalette8},
      {10, 15, 0, kFormatR5G5B5},    {10, 16, 0, kFormatR5G5B5},  {10, 24, 0, kFormatR8G8B8},
      {10, 32, 0, kFormatA8R8G8B8},  {1, 8, 8, kFormatPalette8},  {1, 8, 15, kFormatPalette8},
      {1, 8, 16, kFormatPalette8},   {1, 8, 24, kFormatPalette8}, {1, 8, 32, kFormatPalette8},
      {9, 8, 8, kFormatPalette8},    {9, 8, 15, kFormatPalette8}, {9, 8, 16, kFormatPalette8},
      {9, 8, 24, kFormatPalette8},   {9, 8, 32, kFormatPalette8}, {1, 16, 24, kFormatPalette16},
      {9, 16, 32, kFormatPalette16},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    for (bool topDown : {true, false}) {
      for (bool cross : {true, false}) {
        // Types 1 and 2 hold no packets, so the crossing variant would only repeat the plain one.
        if (cross && c.type < 9) continue;
        SCOPED_TRACE(testing::Message()
                     << "type " << int(c.type) << " depth " << int(c.depth) << " entries "
                     << int(c.entrySize) << " top-down " << topDown << " crossing " << cross);
        const bool mapped = c.type == 1 || c.type == 9;
        TgaFixture f;
        f.imageType = c.type;
        f.pixelDepth = c.depth;
        f.width = 13;
        f.height = 7;
        f.topDown = topDown;
        f.packetsCrossRows = cross;
        f.id = "fixture";
        if (mapped) {
          f.colorMapType = 1;
          f.colorMapLength = 40;
          f.colorMapEntrySize = c.entrySize;
          f.colorMap = RandomValues(40, c.entrySize, seed++);
        }
        // Indices stay below 40, the length of the map, so each one names a stored entry.
        f.pixels = RandomValues(13 * 7, c.depth, seed++, mapped ? 40 : 0);
        auto l = Load(BuildTga(f));
        ASSERT_TRUE(l->ok);
        EXPECT_EQ(l->image.format, CPixelFormat(c.format));
        ASSERT_EQ(l->image.width, 13u);
        ASSERT_EQ(l->image.height, 7u);
        // The expected values list the top row first for both row orders, so a bottom-up file must
        // decode to the same picture. For mapped files the value compared is the index, not its
        // colour.
        for (int y = 0; y < 7; ++y)
          for (int x = 0; x < 13; ++x)
            ASSERT_EQ(GetPixel(l->image, x, y), f.pixels[y * 13 + x]) << x << "," << y;
        if (mapped) {
          ASSERT_EQ(l->palette.width, 40u);
          // The expected format is asked of the reader itself; FormatsOfTheDepths pins down what
          // that function answers.
          EXPECT_EQ(l->palette.format,
                    TgaReader::GetPaletteFormat(TgaHeader{0, 1, c.type, 0, 40, c.entrySize}));
          for (int i = 0; i < 40; ++i) ASSERT_EQ(GetPixel(l->palette, i, 0), f.colorMap[i]) << i;
        } else {
          // Without a map there is no palette, even for the 8-bit files of types 2 and 10, whose
          // image format is kFormatPalette8.
          EXPECT_EQ(l->palette.pixels, nullptr);
        }
      }
    }
  }
}

// The image format depends on depth and map type together: 16 bits mean r5g5b5 without a map and
// 16-bit indices with one. The palette format follows the entry size even when the map type is 0,
// as the rows with 15 and 16 show. A size with no matching format, such as 12, gives
// kFormatUnknown.
TEST(TgaReader, FormatsOfTheDepths) {
  struct Case {
    uint8_t depth, mapType, entrySize;
    int image, palette;
  } cases[] = {
      {8, 0, 0, kFormatPalette8, kFormatUnknown},   {8, 1, 8, kFormatPalette8, kFormatR3G3B2},
      {15, 0, 15, kFormatR5G5B5, kFormatR5G5B5},    {16, 0, 16, kFormatR5G5B5, kFormatR5G5B5},
      {16, 1, 24, kFormatPalette16, kFormatR8G8B8}, {15, 1, 32, kFormatPalette16, kFormatA8R8G8B8},
      {24, 0, 0, kFormatR8G8B8, kFormatUnknown},    {32, 0, 12, kFormatA8R8G8B8, kFormatUnknown},
      {12, 0, 0, kFormatUnknown, kFormatUnknown},
  };
  for (const Case& c : cases) {
    TgaHeader h;
    h.pixelDepth = c.depth;
    h.colorMapType = c.mapType;
    h.colorMapEntrySize = c.entrySize;
    EXPECT_EQ(TgaReader::GetImageFormat(h), CPixelFormat(c.image)) << int(c.depth);
    EXPECT_EQ(TgaReader::GetPaletteFormat(h), CPixelFormat(c.palette)) << int(c.entrySize);
  }
}

// Sets the header bytes directly, so a test can combine fields that contradict each other. The
// 16-bit fields go low byte first: 300 becomes 44, 1. The image origin in bytes 8 to 11 and the
// descriptor in byte 17 stay 0, which means bottom-up rows.
std::string Header(uint8_t mapType, uint8_t type, uint16_t first, uint16_t length, uint8_t entry,
                   uint16_t width, uint16_t height, uint8_t depth, uint8_t idLength = 0) {
  std::string h(18, '\0');
  h[0] = static_cast<char>(idLength);
  h[1] = static_cast<char>(mapType);
  h[2] = static_cast<char>(type);
  h[3] = static_cast<char>(first);
  h[4] = static_cast<char>(first >> 8);
  h[5] = static_cast<char>(length);
  h[6] = static_cast<char>(length >> 8);
  h[7] = static_cast<char>(entry);
  h[12] = static_cast<char>(width);
  h[13] = static_cast<char>(width >> 8);
  h[14] = static_cast<char>(height);
  h[15] = static_cast<char>(height >> 8);
  h[16] = static_cast<char>(depth);
  return h;
}

// A top-down 24-bit run-length file of the given packet bytes.
std::string RunLengthFile(uint16_t width, uint16_t height, const std::string& data) {
  std::string h = Header(0, 10, 0, 0, 0, width, height, 24);
  // This descriptor bit says that the top row comes first. Without it the first packet would land
  // in the bottom row.
  h[17] = 0x20;
  return h + data;
}

TEST(TgaReader, RunLengthPacketsRunAcrossRowsAndStopAtTheLastPixel) {
  // 0x83: one pixel four times; 0x02: three raw pixels. Width 3: the run fills row 0 and the
  // first pixel of row 1.
  std::string data = std::string("\x83\x01\x02\x03", 4) +
                     std::string("\x02\x0A\x0B\x0C\x14\x15\x16\x0D\x0E\x0F", 10);
  // a final run of 128 pixels, cut at the image's last pixel
  data += std::string("\xFF\x21\x22\x23", 4);
  auto l = Load(RunLengthFile(3, 3, data));
  ASSERT_TRUE(l->ok);
  // File bytes are blue, green, red, so 01 02 03 reads as 0x030201. Pixels 0 to 3 come from the
  // first run and 4 to 6 from the raw packet, which leaves two of the nine for the run of 128.
  const uint32_t expected[9] = {0x030201, 0x030201, 0x030201, 0x030201, 0x0C0B0A,
                                0x161514, 0x0F0E0D, 0x232221, 0x232221};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(GetPixel(l->image, i % 3, i / 3), expected[i]) << i;
}

TEST(TgaReader, HeaderSkipsTheIdAndATrueColorFilesColorMap) {
  TgaFixture f;
  f.imageType = 2;
  f.pixelDepth = 16;
  f.width = 2;
  f.height = 1;
  f.id = "12345";
  f.colorMapType = 1;  // a colour map the true-colour pixels follow
  f.colorMapLength = 3;
  f.colorMapEntrySize = 24;
  f.colorMap = {0xAAAAAA, 0xBBBBBB, 0xCCCCCC};
  f.pixels = {0x7C00, 0x001F};
  std::istringstream in(BuildTga(f));
  TgaHeader h;
  ASSERT_TRUE(TgaReader::ReadHeader(in, h));
  EXPECT_EQ(h.idLength, 5);
  // The header is 18 bytes, the ID 5 and the map 3 entries of 3 bytes. ReadHeader has to skip all
  // 32 for a true-colour file, since ReadPixels reads from the current position.
  EXPECT_EQ(in.tellg(), 18 + 5 + 9);
  CMipImage image(2, 1, CPixelFormat(kFormatR5G5B5));
  ASSERT_TRUE(TgaReader::ReadPixels(in, h, image));
  EXPECT_EQ(GetPixel(image, 0, 0), 0x7C00u);
  EXPECT_EQ(GetPixel(image, 1, 0), 0x001Fu);
}

TEST(TgaReader, ColorMapFromItsFirstEntry) {
  TgaFixture f;
  f.imageType = 1;
  f.pixelDepth = 8;
  f.width = 1;
  f.height = 1;
  f.colorMapType = 1;
  f.firstEntry = 2;
  f.colorMapLength = 256;
  f.colorMapEntrySize = 24;
  // The map length counts from entry 0, not from the first stored entry: length 256 with first
  // entry 2 means 254 stored colours, or 762 bytes. Entry i is grey level i, so an entry that
  // lands in the wrong slot shows at once.
  for (int i = 2; i < 256; ++i) f.colorMap.push_back(0x010101u * static_cast<uint32_t>(i));
  f.pixels = {7};
  std::string bytes = BuildTga(f);
  EXPECT_EQ(bytes.size(), 18u + 762u + 1u);
  std::istringstream in(bytes);
  TgaHeader h;
  ASSERT_TRUE(TgaReader::ReadHeader(in, h));
  CMipImage palette(256, 1, CPixelFormat(kFormatR8G8B8)),
      image(1, 1, CPixelFormat(kFormatPalette8));
  Fill(palette, 0x5A5A5A);
  ASSERT_TRUE(TgaReader::ReadPalette(in, h, palette));
  // Entries 0 and 1 are not in the file, so ReadPalette must leave the caller's fill colour in
  // them and put the first stored colour in slot 2.
  EXPECT_EQ(GetPixel(palette, 0, 0), 0x5A5A5Au);
  EXPECT_EQ(GetPixel(palette, 1, 0), 0x5A5A5Au);
  EXPECT_EQ(GetPixel(palette, 2, 0), 0x020202u);
  EXPECT_EQ(GetPixel(palette, 255, 0), 0xFFFFFFu);
  ASSERT_TRUE(TgaReader::ReadPixels(in, h, image));
  EXPECT_EQ(GetPixel(image, 0, 0), 7u);

  // the palette that LoadImage makes has the entries below the first one black
  auto l = Load(bytes);
  ASSERT_TRUE(l->ok);
  EXPECT_EQ(GetPixel(l->palette, 0, 0), 0u);
  EXPECT_EQ(GetPixel(l->palette, 1, 0), 0u);
  EXPECT_EQ(GetPixel(l->palette, 2, 0), 0x020202u);

  // a palette image without room for the whole map is refused, and nothing is read into it
  testsupport::LogCapture log;
  std::istringstream again(bytes);
  ASSERT_TRUE(TgaReader::ReadHeader(again, h));
  CMipImage small(100, 1, CPixelFormat(kFormatR8G8B8));
  EXPECT_FALSE(TgaReader::ReadPalette(again, h, small));
  // Wide enough this time, but 24-bit entries are not converted to a 32-bit palette format.
  CMipImage wrong(256, 1, CPixelFormat(kFormatA8R8G8B8));
  EXPECT_FALSE(TgaReader::ReadPalette(again, h, wrong));
  EXPECT_TRUE(log.Contains("TgaReader"));
}

// Each row breaks one rule of the header, and most hold no data after it. The two rows ending in
// "abc" promise more bytes than follow: 200 of ID, and 1000 map entries of 3 bytes. A width of
// 8193 is just over the limit; 8192 gets past this check in
// ShortSeekableStreamIsRefusedBeforeAllocating.
TEST(TgaReader, DamagedHeadersAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"short header", Header(0, 2, 0, 0, 0, 4, 4, 32).substr(0, 10)},
      {"empty", ""},
      {"unsupported type", Header(0, 3, 0, 0, 0, 4, 4, 8)},
      {"no image", Header(0, 0, 0, 0, 0, 4, 4, 8)},
      {"depth", Header(0, 2, 0, 0, 0, 4, 4, 12)},
      {"zero width", Header(0, 2, 0, 0, 0, 0, 4, 32)},
      {"zero height", Header(0, 10, 0, 0, 0, 4, 0, 32)},
      {"huge", Header(0, 10, 0, 0, 0, 65535, 65535, 32)},
      {"wider than the cap", Header(0, 2, 0, 0, 0, 8193, 1, 8)},
      {"colour-mapped without a map", Header(0, 1, 0, 256, 24, 4, 4, 8)},
      {"first entry past the length", Header(1, 9, 300, 256, 24, 4, 4, 8)},
      {"empty map", Header(1, 1, 0, 0, 24, 4, 4, 8)},
      {"entry size", Header(1, 1, 0, 16, 12, 4, 4, 8)},
      {"24-bit indices", Header(1, 1, 0, 16, 24, 4, 4, 24)},
      {"map type", Header(2, 2, 0, 0, 0, 4, 4, 32)},
      {"id past the end", Header(0, 2, 0, 0, 0, 1, 1, 8, 200) + "abc"},
      {"true-colour map past the end", Header(1, 2, 0, 1000, 24, 1, 1, 8) + "abc"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    std::istringstream in(c.bytes);
    TgaHeader h;
    EXPECT_FALSE(TgaReader::ReadHeader(in, h)) << c.name;
    EXPECT_TRUE(log.Contains("TgaReader : ")) << c.name;
    std::istringstream again(c.bytes);
    auto l = Load(c.bytes);
    EXPECT_FALSE(l->ok) << c.name;
  }
}

TEST(TgaReader, TruncatedPixelsFailAndKeepWhatWasThere) {
  TgaFixture f;
  f.imageType = 2;
  f.pixelDepth = 32;
  f.width = 4;
  f.height = 3;
  f.topDown = true;
  f.pixels = RandomValues(12, 32, 9);
  std::string full = BuildTga(f);

  // raw rows: the first row arrives whole, the second half, the third not at all
  testsupport::LogCapture log;
  // A row is 4 pixels of 4 bytes, so this keeps the header, row 0 and two pixels of row 1.
  // ReadHeader still accepts it, because it does not compare the pixel data with the declared
  // size.
  std::istringstream in(full.substr(0, 18 + 16 + 8));
  TgaHeader h;
  ASSERT_TRUE(TgaReader::ReadHeader(in, h));
  CMipImage image(4, 3, CPixelFormat(kFormatA8R8G8B8));
  Fill(image, 0xDEADBEEF);
  EXPECT_FALSE(TgaReader::ReadPixels(in, h, image));
  // The search text stops before the accented letter, so the match does not depend on its
  // encoding.
  EXPECT_TRUE(log.Contains("tronqu"));
  EXPECT_EQ(GetPixel(image, 3, 0), f.pixels[3]);
  EXPECT_EQ(GetPixel(image, 1, 1), f.pixels[5]);
  // Pixels that never arrived keep the caller's fill value, even within a row that was partly
  // read.
  EXPECT_EQ(GetPixel(image, 2, 1), 0xDEADBEEFu);
  EXPECT_EQ(GetPixel(image, 0, 2), 0xDEADBEEFu);

  // run-length data that ends early
  f.imageType = 10;
  std::string rle = BuildTga(f);
  // Tries each length from the bare header up to one byte short of the whole. The last cut can
  // fail only if BuildTga ends the file with its pixel data and adds nothing after it.
  for (size_t cut = 18; cut < rle.size(); ++cut) {
    std::istringstream part(rle.substr(0, cut));
    ASSERT_TRUE(TgaReader::ReadHeader(part, h));
    EXPECT_FALSE(TgaReader::ReadPixels(part, h, image)) << cut;
    EXPECT_FALSE(Load(rle.substr(0, cut))->ok) << cut;
  }
  // The whole file must load, or the failures above would prove nothing about the cut.
  EXPECT_TRUE(Load(rle)->ok);
}

TEST(TgaReader, ShortSeekableStreamIsRefusedBeforeAllocating) {
  // claims 8192 x 8192 true-colour pixels but holds a few bytes
  testsupport::LogCapture log;
  // Even in runs of 128 pixels, the longest a packet can hold, this picture needs 524,288 packets
  // of 5 bytes. The 64 bytes present cannot hold it, so the claim can be refused without decoding.
  auto l = Load(Header(0, 10, 0, 0, 0, 8192, 8192, 32) + std::string(64, '\x7F'));
  EXPECT_FALSE(l->ok);
  EXPECT_TRUE(log.Contains("fichier tronqué"));
  EXPECT_EQ(l->image.pixels, nullptr);
}

// ReadImage writes into an image the caller has made. A larger one is accepted, but one that is a
// single column or row too small is refused, and so is any other pixel format, since nothing is
// converted.
TEST(TgaReader, DestinationMustHoldThePixels) {
  TgaFixture f;
  f.width = 4;
  f.height = 4;
  f.pixelDepth = 24;
  f.pixels.assign(16, 0x123456);
  std::string bytes = BuildTga(f);
  struct Case {
    uint32_t width, height;
    int format;
    bool ok;
  } cases[] = {{4, 4, kFormatR8G8B8, true},    {8, 5, kFormatR8G8B8, true},
               {3, 4, kFormatR8G8B8, false},   {4, 3, kFormatR8G8B8, false},
               {4, 4, kFormatA8R8G8B8, false}, {4, 4, kFormatR5G6B5, false}};
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    std::istringstream in(bytes);
    CMipImage image(c.width, c.height, CPixelFormat(c.format));
    EXPECT_EQ(TgaReader::ReadImage(in, image), c.ok) << c.width << "x" << c.height;
  }
}

TEST(TgaReader, ReadsFromACFile) {
  testsupport::TempDir dir;
  TgaFixture f;
  f.imageType = 10;
  f.pixelDepth = 15;
  f.width = 5;
  f.height = 2;
  f.topDown = false;
  f.id = "x";
  f.pixels = RandomValues(10, 16, 4);
  // Clears the spare top bit, so only the 15 colour bits are compared here.
  for (auto& v : f.pixels) v &= 0x7FFF;
  auto path = dir.Write("picture.tga", BuildTga(f));
  // Binary mode matters: on Windows, text mode would alter line-end bytes and could stop early at
  // a 0x1A in the pixels.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  TgaHeader h;
  ASSERT_TRUE(TgaReader::ReadHeader(file, h));
  CMipImage image(5, 2, TgaReader::GetImageFormat(h));
  EXPECT_EQ(image.format, CPixelFormat(kFormatR5G5B5));
  EXPECT_TRUE(TgaReader::ReadPixels(file, h, image));
  std::fclose(file);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(GetPixel(image, i % 5, i / 5), f.pixels[i]);
}

TEST(WriteTga, WritesUncompressedTopRowFirstAndReadsBackIdentical) {
  struct Case {
    int source;
    uint8_t depth;
    int readBack;
  } cases[] = {{kFormatA8R8G8B8, 32, kFormatA8R8G8B8},
               {kFormatR8G8B8, 32, kFormatA8R8G8B8},
               {kFormatR5G5B5, 16, kFormatR5G5B5},
               {kFormatR5G6B5, 16, kFormatR5G5B5}};
  for (const Case& c : cases) {
    // The negative stride stores the rows in reverse, so a writer that copied memory in order
    // would produce an upside-down file.
    CMipImage source(6, 5, CPixelFormat(c.source), -8, 1);  // bottom-up storage
    std::mt19937 rng(c.source);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) SetPixel(source, x, y, rng());
    std::ostringstream out;
    ASSERT_TRUE(TgaReader::WriteTga(out, source));
    std::string bytes = out.str();
    // For 32 bits this is 18 + 120 = 138 bytes and for 16 bits 18 + 60 = 78, which leaves no room
    // for row padding or a footer.
    ASSERT_EQ(bytes.size(), 18u + 6 * 5 * c.depth / 8);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[16]), c.depth);
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 0x20);
    EXPECT_EQ(bytes.substr(0, 2), std::string(2, '\0'));  // no ID, no colour map
    auto l = Load(bytes);
    ASSERT_TRUE(l->ok);
    EXPECT_EQ(l->image.format, CPixelFormat(c.readBack));
    // CopyImage provides the expected result, so what r5g6b5 loses on its way to r5g5b5, or the
    // alpha that r8g8b8 gains, must match the library's own conversion.
    CMipImage expected(6, 5, CPixelFormat(c.readBack));
    Fill(expected, 0);
    CopyImage(expected, source);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(GetPixel(l->image, x, y), GetPixel(expected, x, y)) << x << "," << y;
  }
  // the a8r8g8b8 round trip keeps every bit
  CMipImage exact(3, 3, CPixelFormat(kFormatA8R8G8B8));
  // The factors 1 to 9 never carry from one byte into the next. Alpha runs from 1 to 9, so a
  // writer that forced it to 0 or 255 would be caught.
  for (int i = 0; i < 9; ++i) SetPixel(exact, i % 3, i / 3, 0x01020304u * (i + 1));
  std::ostringstream out;
  ASSERT_TRUE(TgaReader::WriteTga(out, exact));
  auto l = Load(out.str());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(GetPixel(l->image, i % 3, i / 3), 0x01020304u * (i + 1));
}

}  // namespace
