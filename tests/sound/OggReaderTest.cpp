// Tests of the Ogg Vorbis reader: sizes and decoding loose and archived, the position query,
// a damaged length, and the decoder's file callbacks.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "authoring/OggWriter.h"
#include "sound/OggReader.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

double Rms(const int16_t* samples, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(n));
}

// The same file with the granule position of its last page replaced (checksum made again).
std::string WithLastGranule(std::string ogg, int64_t granule) {
  const size_t at = ogg.rfind("OggS");
  auto* header = reinterpret_cast<unsigned char*>(&ogg[at]);
  for (int i = 0; i < 8; ++i) header[6 + i] = static_cast<unsigned char>(granule >> (8 * i));
  ogg_page page;
  page.header = header;
  page.header_len = 27 + header[26];
  page.body = header + page.header_len;
  page.body_len = static_cast<long>(ogg.size() - at) - page.header_len;
  ogg_page_checksum_set(&page);
  return ogg;
}

class OggReaderTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    source = soundtest::Sine(44100, 2, 44100, 440, 0.5);
    ogg = authoring::BuildOgg(source, 2, 44100);
    ASSERT_FALSE(ogg.empty());
    tree.Add("ogg\\amb.ogg", ogg, GetParam());
    // Several pages, so that the last granule is not also the first audio page's.
    const std::string pages =
        authoring::BuildOgg(soundtest::Sine(4 * 44100, 1, 44100, 440, 0.5), 1, 44100);
    tree.Add("ogg\\long.ogg", WithLastGranule(pages, int64_t{1} << 40), GetParam());
    tree.Add("ogg\\cut.ogg", ogg.substr(0, 200), GetParam());
    tree.Add("ogg\\text.ogg", "just some text, not a stream", GetParam());
    ASSERT_TRUE(tree.Mount());
    state.files = &tree.files;
  }
  soundtest::SoundFileTree tree;
  std::vector<int16_t> source;
  std::string ogg;
  OggReaderState state;
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
};

TEST_P(OggReaderTest, StereoSecondDecodesToItsPcmSize) {
  ASSERT_EQ(OggOpen("OGG\\AMB.OGG", &bytes, &rate, &bits, &channels, &state), 1);
  EXPECT_EQ(bytes, 176400u);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(bits, 16u);
  EXPECT_EQ(channels, 2u);
  std::vector<int16_t> pcm(bytes / 2);
  ASSERT_EQ(OggRead(pcm.data(), bytes, &state), 1);
  // Lossy, but the tone is there at its level.
  EXPECT_NEAR(Rms(pcm.data() + 2000, 80000), Rms(source.data() + 2000, 80000), 300.0);
  EXPECT_EQ(OggRead(pcm.data(), 4, &state), 0);  // nothing left
  EXPECT_EQ(OggClose(&state), 1);
  EXPECT_EQ(tree.files.FindOpenFile(state.file.Handle()), nullptr);
}

// The library asks seek(0, 2) for the data start: -1, so a stream it loops cannot rewind it.
// A raw seek to a byte of the file does rewind.
TEST_P(OggReaderTest, AnswersMinusOneToThePositionQuery) {
  ASSERT_EQ(OggOpen("ogg\\amb.ogg", &bytes, &rate, &bits, &channels, &state), 1);
  EXPECT_EQ(OggSeek(0, 2, &state), -1);
  EXPECT_EQ(OggSeek(0, 4, &state), -1);
  std::vector<int16_t> first(2048), again(2048);
  ASSERT_EQ(OggRead(first.data(), 4096, &state), 1);
  EXPECT_EQ(OggSeek(0, 1, &state), 0);
  ASSERT_EQ(OggRead(again.data(), 4096, &state), 1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(OggSeek(100, 1, &state), 100);
  EXPECT_EQ(OggSeek(1 << 30, 1, &state), 0);  // past the end: failed
  OggClose(&state);
}

TEST_P(OggReaderTest, RefusesDamagedStreamsAndLengthsTheFileCannotHold) {
  struct Case {
    const char* name;
    const char* log;
  };
  const Case cases[] = {{"ogg\\long.ogg", "longueur invalide"},
                        {"ogg\\cut.ogg", "pas un flux Ogg Vorbis"},
                        {"ogg\\text.ogg", "pas un flux Ogg Vorbis"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    OggReaderState s;
    s.files = &tree.files;
    EXPECT_EQ(OggOpen(c.name, &bytes, &rate, &bits, &channels, &s), 0);
    EXPECT_FALSE(s.file.IsOpen());
    EXPECT_FALSE(s.decoderOpen);
    EXPECT_TRUE(log.Contains(c.log)) << log.Text();
  }
  EXPECT_EQ(OggOpen("ogg\\missing.ogg", &bytes, &rate, &bits, &channels, &state), 0);
  EXPECT_EQ(OggClose(&state), 1);  // nothing open
  EXPECT_EQ(OggClose(nullptr), 0);
  EXPECT_EQ(OggRead(&bytes, 4, &state), 0);
  EXPECT_EQ(OggSeek(0, 1, nullptr), 0);
}

TEST_P(OggReaderTest, FileCallbacksReportTheEndAndErrorsThroughErrno) {
  CGameFileSource file;
  ASSERT_TRUE(file.Open(&tree.files, "ogg\\text.ogg"));
  char buffer[64];
  errno = 5;
  EXPECT_EQ(OggFileRead(buffer, 4, 3, &file), 3u);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(OggFileTell(&file), 12);
  EXPECT_EQ(OggFileRead(buffer, 5, 100, &file), 3u);  // 16 bytes left: three whole items
  EXPECT_EQ(OggFileRead(buffer, 1, 10, &file), 0u);
  EXPECT_EQ(errno, 0);  // the end
  EXPECT_EQ(OggFileSeek(&file, 2, SEEK_SET), 0);
  EXPECT_EQ(OggFileSeek(&file, int64_t{1} << 33, SEEK_SET), -1);
  EXPECT_EQ(OggFileSeek(&file, 0, 7), -1);
  EXPECT_EQ(OggFileRead(buffer, 1, 4, &file), 4u);
  EXPECT_EQ(std::string(buffer, 4), "st s");
  EXPECT_EQ(OggFileClose(&file), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(OggFileRead(buffer, 1, 4, &file), 0u);
  EXPECT_NE(errno, 0);  // a read error
  EXPECT_EQ(OggFileTell(&file), -1);
}

INSTANTIATE_TEST_SUITE_P(LooseAndArchived, OggReaderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Archived" : "Loose"; });

}  // namespace
