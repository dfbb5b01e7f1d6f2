// Tests of the APC codec: start-up, header checks, the data layout, decoding in pieces, the
// encoder's output and range, and damaged or hostile data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "authoring/ApcWriter.h"
#include "sound/Adpcm.h"

using namespace Vorngen;

namespace {

// Builds a bare header with no codes after it; callers append the data themselves. The left and
// right values are the predictors that decoding starts from, and frames counts samples per
// channel.
std::vector<uint8_t> Header(int32_t frames, int32_t rate, bool stereo, int32_t left = 0,
                            int32_t right = 0) {
  std::vector<uint8_t> h(kApcHeaderSize);
  ApcHeader fields;
  fields.frames = frames;
  fields.rate = rate;
  fields.left = left;
  fields.right = right;
  fields.stereo = stereo ? 1 : 0;
  ApcWriteHeader(h.data(), fields);
  return h;
}

// The started state belongs to the library, not to a decoder or encoder, so each test starts it
// again and does not depend on what an earlier one left.
class AdpcmTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(AdpcmInit(kAdpcmLibraryVersion), kAdpcmOk); }
};

// Each of the nine entry points gets usable arguments, so the start check is the one thing that
// can refuse them. A start with version 181 is refused and must leave the library unstarted, which
// the second round of calls proves.
TEST_F(AdpcmTest, EveryCallWaitsForAStartWithTheLibraryVersion) {
  // Undoes the start made by SetUp.
  AdpcmResetForTest();
  std::vector<uint8_t> apc = Header(4, 22050, false);
  apc.resize(40);
  int32_t a = 0, b = 0, c = 0;
  int16_t pcm[8];
  int16_t* out = pcm;
  int shortfall = 0;
  std::string text;
  AdpcmDecoderState decoder;
  AdpcmEncoderState encoder;
  uint8_t coded[64];
  auto calls = [&] {
    return std::vector<int>{AdpcmGetErrorText(0, &text),
                            AdpcmReadHeader(apc.data(), &a, &b, &c),
                            AdpcmInitDecoder(apc.data(), apc.size(), &decoder),
                            AdpcmDecode(&out, &decoder, 1, &shortfall),
                            AdpcmDecodeAll(apc.data(), apc.size(), pcm),
                            AdpcmGetEncodedSize(8, &a, 0),
                            AdpcmEncode(pcm, 8, coded, 35, 22050, 0),
                            AdpcmInitEncoder(&encoder, pcm, 8, coded, 22050, 0),
                            AdpcmEncodeStream(&encoder, pcm)};
  };
  EXPECT_EQ(calls(), std::vector<int>(9, kAdpcmNotStarted));
  EXPECT_EQ(AdpcmInit(181), kAdpcmWrongVersion);
  EXPECT_EQ(calls(), std::vector<int>(9, kAdpcmNotStarted));
  EXPECT_EQ(AdpcmInit(182), kAdpcmOk);
  EXPECT_EQ(AdpcmGetErrorText(0, &text), kAdpcmOk);
}

// Codes 0 to 16 have a text. The neighbours on both sides, -1 and 17, are refused without reading
// past the table, and a null output is refused even for a valid code.
TEST_F(AdpcmTest, ErrorTextsAreFormattedAndBounded) {
  std::string text;
  EXPECT_EQ(AdpcmGetErrorText(13, &text), kAdpcmOk);
  EXPECT_EQ(text, "Adpcm Error : File is not a valid APC file.");
  EXPECT_EQ(AdpcmGetErrorText(10, &text), kAdpcmOk);
  EXPECT_EQ(text, "Adpcm Error : AdpcmBuf parameter must not be NULL.");
  EXPECT_EQ(AdpcmGetErrorText(16, &text), kAdpcmOk);
  EXPECT_EQ(AdpcmGetErrorText(17, &text), kAdpcmUnknownCode);
  EXPECT_EQ(AdpcmGetErrorText(-1, &text), kAdpcmUnknownCode);
  EXPECT_EQ(AdpcmGetErrorText(0, nullptr), kAdpcmTextNull);
}

// Walks through the header checks, then makes sure that the two decoder entries agree with them,
// and last that each null output has a code of its own and that a refused header leaves a decoder
// state alone.
TEST_F(AdpcmTest, ReadHeaderChecksArgumentsMagicVersionAndSizes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> header;
    int code;
    int32_t pcmBytes;
  };
  std::vector<uint8_t> version121 = Header(10, 22050, false);
  // The header opens with "VORN_APC1.20": byte 11 is the last digit of the version, and byte 7 the
  // last letter of the magic. The two are refused with different codes.
  version121[11] = '1';
  std::vector<uint8_t> magic = Header(10, 22050, false);
  magic[7] = 'D';
  // Header can write just 0 or 1 as the stereo flag; this puts any value into the field.
  auto flag = [](int32_t value) {
    std::vector<uint8_t> h = Header(10, 22050, false);
    ApcHeader fields;
    fields.frames = 10;
    fields.rate = 22050;
    fields.stereo = value;
    ApcWriteHeader(h.data(), fields);
    return h;
  };
  // The size is frames x 2 bytes for mono and x 4 for stereo: 22050 stereo frames give 88200.
  // 0x20000000 stereo frames would give 2^31, one more than a signed 32-bit size can hold. The
  // mono limit row is one frame beyond kApcMaxPcmBytes.
  const Case cases[] = {
      {"stereo 22050 frames", Header(22050, 22050, true), kAdpcmOk, 88200},
      {"mono 3 frames", Header(3, 11025, false), kAdpcmOk, 6},
      {"stereo flag 1", flag(1), kAdpcmOk, 40},
      {"stereo flag 2", flag(2), kAdpcmNotApc, 0},
      {"stereo flag 3", flag(3), kAdpcmNotApc, 0},
      {"stereo flag -1", flag(-1), kAdpcmNotApc, 0},
      {"version 1.21", version121, kAdpcmBadFileVersion, 0},
      {"last magic byte", magic, kAdpcmNotApc, 0},
      {"negative frames", Header(-1, 22050, false), kAdpcmNotApc, 0},
      {"frames x 4 overflows", Header(0x20000000, 22050, true), kAdpcmNotApc, 0},
      {"mono beyond the limit", Header(kApcMaxPcmBytes / 2 + 1, 22050, false), kAdpcmNotApc, 0},
      {"zero rate", Header(10, 0, false), kAdpcmNotApc, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t bytes = -7, rate = 0, stereo = 0;
    EXPECT_EQ(AdpcmReadHeader(c.header.data(), &bytes, &rate, &stereo), c.code);
    if (c.code == kAdpcmOk) {
      EXPECT_EQ(bytes, c.pcmBytes);
    }
  }
  // The decoders read the flag as the header check does: an output sized by the reported PCM
  // bytes is never overrun, whatever the flag says.
  for (int32_t value : {0, 1, 2, 3, -1, 0x100}) {
    SCOPED_TRACE(value);
    // Ten frames followed by ten data bytes: enough for stereo, which takes a byte per frame, and
    // more than the five that mono needs. A refusal is therefore due to the flag and not to
    // missing data.
    std::vector<uint8_t> apc = flag(value);
    apc.resize(kApcHeaderSize + 10, 0x77);
    int32_t bytes = 0, rate = 0, stereo = 0;
    const int code = AdpcmReadHeader(apc.data(), &bytes, &rate, &stereo);
    AdpcmDecoderState decoder;
    EXPECT_EQ(AdpcmInitDecoder(apc.data(), apc.size(), &decoder), code);
    // The buffer has exactly the reported size, so a decoder that took a mono header for stereo
    // would write twice as much as fits.
    std::vector<int16_t> pcm(code == kAdpcmOk ? size_t(bytes) / 2 : 64);
    EXPECT_EQ(AdpcmDecodeAll(apc.data(), apc.size(), pcm.data()),
              code == kAdpcmOk ? kAdpcmOk : kAdpcmNotApc);
    if (code == kAdpcmOk) {
      EXPECT_EQ(decoder.stereo, stereo);
    }
  }
  const std::vector<uint8_t> h = Header(10, 22050, false);
  int32_t x = 0;
  EXPECT_EQ(AdpcmReadHeader(nullptr, &x, &x, &x), kAdpcmBufferNull);
  EXPECT_EQ(AdpcmReadHeader(h.data(), nullptr, &x, &x), kAdpcmPcmSizeNull);
  EXPECT_EQ(AdpcmReadHeader(h.data(), &x, nullptr, &x), kAdpcmFrequencyNull);
  EXPECT_EQ(AdpcmReadHeader(h.data(), &x, &x, nullptr), kAdpcmStereoNull);
  AdpcmDecoderState untouched;
  // A marker value: both failing calls must return before they write to the state.
  untouched.framesLeft = 99;
  EXPECT_EQ(AdpcmInitDecoder(version121.data(), 32, &untouched), kAdpcmBadFileVersion);
  EXPECT_EQ(AdpcmInitDecoder(magic.data(), 32, &untouched), kAdpcmNotApc);
  EXPECT_EQ(untouched.framesLeft, 99);
}

TEST_F(AdpcmTest, EncoderWritesTheHeaderAndPacksNibblesHighFirst) {
  // 0 codes nothing from its own predictor; 100 is 100 above it at step 7: code 7.
  const std::vector<uint8_t> mono = authoring::BuildApc({0, 100, -50}, 1, 11025);
  // Three mono codes at two per byte take two bytes after the 32-byte header.
  ASSERT_EQ(mono.size(), 32u + 2u);
  EXPECT_EQ(std::memcmp(mono.data(), "VORN_APC1.20", 12), 0);
  // The first sample is the starting predictor, so its code 0 fills the high nibble; the 7 for the
  // second sample goes into the low one.
  EXPECT_EQ(mono[32], 0x07);
  EXPECT_EQ(mono[33] & 0x0F, 0);  // an odd frame count leaves the last low nibble 0
  // The samples are interleaved, left 0, 1, 2 and right 5, 6, 7. Each frame fills one byte with a
  // code per channel, so three frames take three bytes.
  const std::vector<uint8_t> stereo = authoring::BuildApc({0, 5, 1, 6, 2, 7}, 2, 11025);
  ASSERT_EQ(stereo.size(), 32u + 3u);
  int32_t bytes = 0, rate = 0, isStereo = 0;
  ASSERT_EQ(AdpcmReadHeader(stereo.data(), &bytes, &rate, &isStereo), kAdpcmOk);
  EXPECT_EQ(bytes, 12);
  EXPECT_EQ(rate, 11025);
  EXPECT_EQ(isStereo, 1);
  // Offset 24 holds the right channel's starting predictor.
  std::memcpy(&bytes, stereo.data() + 24, 4);
  EXPECT_EQ(bytes, 5);  // the right predictor is the second sample
  // The first sample of each channel comes back exactly (its code is 0).
  int16_t pcm[6];
  ASSERT_EQ(AdpcmDecodeAll(stereo.data(), stereo.size(), pcm), kAdpcmOk);
  EXPECT_EQ(pcm[0], 0);
  EXPECT_EQ(pcm[1], 5);
}

// PCM sizes are in bytes. A stereo frame takes 4, so 6 bytes are refused for stereo.
TEST_F(AdpcmTest, EncoderChecksItsArguments) {
  int16_t pcm[4] = {};
  uint8_t out[64];
  int32_t size = 0;
  EXPECT_EQ(AdpcmGetEncodedSize(0, &size, 0), kAdpcmPcmSizeZero);
  EXPECT_EQ(AdpcmGetEncodedSize(6, &size, 1), kAdpcmPcmSizeOdd);
  EXPECT_EQ(AdpcmGetEncodedSize(8, nullptr, 0), kAdpcmSizeNull);
  EXPECT_EQ(AdpcmGetEncodedSize(8, &size, 1), kAdpcmOk);
  // The result fits 32 header bytes, 8 / 4 = 2 bytes of codes and one spare byte.
  EXPECT_EQ(size, 35);
  EXPECT_EQ(AdpcmEncode(nullptr, 8, out, 35, 22050, 0), kAdpcmPcmNull);
  EXPECT_EQ(AdpcmEncode(pcm, 0, out, 35, 22050, 0), kAdpcmPcmSizeZero);
  EXPECT_EQ(AdpcmEncode(pcm, 8, nullptr, 35, 22050, 0), kAdpcmBufferNull);
  // One byte less than the reported size is refused, with the same code as the name for a zero
  // size.
  EXPECT_EQ(AdpcmEncode(pcm, 8, out, 34, 22050, 0), kAdpcmSizeZero);
  EXPECT_EQ(AdpcmEncode(pcm, 6, out, 34, 22050, 1), kAdpcmPcmSizeOdd);
  AdpcmEncoderState state;
  EXPECT_EQ(AdpcmInitEncoder(nullptr, pcm, 8, out, 22050, 0), kAdpcmStateNull);
  EXPECT_EQ(AdpcmEncodeStream(&state, nullptr), kAdpcmPcmNull);
}

// AdpcmDecode moves the output pointer past what it wrote and reports how many of the requested
// frames it could not deliver. Running out is not an error: the call still returns kAdpcmOk, so a
// caller has to look at the shortfall.
TEST_F(AdpcmTest, DecodeReportsTheShortfallAndContinuesWhereItStopped) {
  const std::vector<int16_t> sine = soundtest::Sine(600, 1, 22050, 440, 0.5);
  const std::vector<uint8_t> apc = authoring::BuildApc(sine, 1, 22050);
  AdpcmDecoderState s;
  ASSERT_EQ(AdpcmInitDecoder(apc.data(), apc.size(), &s), kAdpcmOk);
  std::vector<int16_t> pcm(1000);
  int16_t* out = pcm.data();
  int shortfall = 0;
  ASSERT_EQ(AdpcmDecode(&out, &s, 1000, &shortfall), kAdpcmOk);
  EXPECT_EQ(out - pcm.data(), 600);
  EXPECT_EQ(shortfall, 400);
  EXPECT_EQ(s.framesLeft, 0);
  // A drained decoder writes nothing, leaves the pointer where it was and reports the whole
  // request as shortfall.
  ASSERT_EQ(AdpcmDecode(&out, &s, 1000, &shortfall), kAdpcmOk);
  EXPECT_EQ(out - pcm.data(), 600);
  EXPECT_EQ(shortfall, 1000);

  // 5 and then 7 frames give what 12 at once give: the half-used byte is carried.
  std::vector<int16_t> once(12), pieces(12);
  ASSERT_EQ(AdpcmInitDecoder(apc.data(), apc.size(), &s), kAdpcmOk);
  out = once.data();
  AdpcmDecode(&out, &s, 12, &shortfall);
  // Starting the decoder again rewinds it to the first frame, so both runs read the same codes.
  ASSERT_EQ(AdpcmInitDecoder(apc.data(), apc.size(), &s), kAdpcmOk);
  out = pieces.data();
  // Five mono codes take two and a half bytes. The second call must begin with the low nibble of
  // the third byte; skipping to the next byte would shift all later samples.
  AdpcmDecode(&out, &s, 5, &shortfall);
  AdpcmDecode(&out, &s, 7, &shortfall);
  EXPECT_EQ(shortfall, 0);
  EXPECT_EQ(pieces, once);
  EXPECT_EQ(AdpcmDecode(nullptr, &s, 1, &shortfall), kAdpcmPcmSizeZero);
  EXPECT_EQ(AdpcmDecode(&out, nullptr, 1, &shortfall), kAdpcmBufferNull);
}

// The codec is lossy, so the decoded sine is judged by its signal-to-noise ratio and not by
// equality.
TEST_F(AdpcmTest, StereoSineSurvivesTheRoundTrip) {
  const std::vector<int16_t> sine = soundtest::Sine(22050, 2, 22050, 440, 0.5);
  const std::vector<uint8_t> apc = authoring::BuildApc(sine, 2, 22050);
  std::vector<int16_t> decoded(sine.size());
  ASSERT_EQ(AdpcmDecodeAll(apc.data(), apc.size(), decoded.data()), kAdpcmOk);
  EXPECT_GE(soundtest::SnrDb(sine, decoded), 30.0);
}

// The decoder does not clamp its predictor, as HostileCodesWrapThePredictor shows. It is the
// encoder that must pick codes which keep the sum within 16 bits, even at jumps from one extreme
// to the other.
TEST_F(AdpcmTest, FullScaleSquareWaveKeepsTheDecoderInRange) {
  std::vector<int16_t> square;
  for (int i = 0; i < 4000; ++i) square.push_back((i / 50) % 2 ? -32768 : 32767);
  const std::vector<uint8_t> apc = authoring::BuildApc(square, 1, 22050);
  AdpcmDecoderState s;
  ASSERT_EQ(AdpcmInitDecoder(apc.data(), apc.size(), &s), kAdpcmOk);
  int16_t sample;
  // Decoding one frame per call exposes the predictor after every sample, where a single call
  // would show just the last one.
  for (int i = 0; i < 4000; ++i) {
    int16_t* out = &sample;
    int shortfall = 0;
    AdpcmDecode(&out, &s, 1, &shortfall);
    ASSERT_GE(s.leftPredictor, -32768) << i;
    ASSERT_LE(s.leftPredictor, 32767) << i;
  }
}

// Codes 7 raise the step index by 8: it reaches the top of the table (88, step 32767) at the
// eleventh code and stays there; a code of 0 then takes it down by one.
TEST_F(AdpcmTest, TheDecoderStepIndexStopsAtTheTopOfTheTable) {
  std::vector<uint8_t> apc = Header(16, 22050, false);
  // Twelve codes of 7 and then four of 0. The eleventh 7 reaches 88, the twelfth must stay there,
  // and two of the zeros step down to 87 and 86; the fourteen rows below leave the last two codes
  // unread.
  apc.insert(apc.end(), {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x00, 0x00});
  AdpcmDecoderState s;
  ASSERT_EQ(AdpcmInitDecoder(apc.data(), apc.size(), &s), kAdpcmOk);
  const struct {
    int index, step;
  } expected[] = {{8, 16},     {16, 34},    {24, 73},    {32, 157},  {40, 337},
                  {48, 724},   {56, 1552},  {64, 3327},  {72, 7132}, {80, 15289},
                  {88, 32767}, {88, 32767}, {87, 29794}, {86, 27086}};
  for (const auto& e : expected) {
    int16_t sample = 0;
    int16_t* out = &sample;
    int shortfall = 0;
    ASSERT_EQ(AdpcmDecode(&out, &s, 1, &shortfall), kAdpcmOk);
    EXPECT_EQ(s.leftIndex, e.index);
    EXPECT_EQ(s.leftStep, e.step);
  }
}

// The encoder climbs to the same top on a full-scale square wave, never past it, and the decoder
// follows it step for step.
TEST_F(AdpcmTest, TheEncoderStepIndexStopsAtTheTopAndTheDecoderFollows) {
  // Changing sides at each sample asks for a jump of 65535 every time, which drives the step size
  // up as fast as the codes allow.
  std::vector<int16_t> square;
  for (int i = 0; i < 64; ++i) square.push_back(i % 2 ? -32768 : 32767);
  // One byte per sample instead of the usual half, because each code below gets a byte to itself.
  std::vector<uint8_t> apc(kApcHeaderSize + square.size());
  AdpcmEncoderState encoder;
  ASSERT_EQ(
      AdpcmInitEncoder(&encoder, square.data(), int32_t(square.size() * 2), apc.data(), 22050, 0),
      kAdpcmOk);
  // One frame a call: each call ends its byte, so every code is a high nibble.
  std::vector<int> indexes;
  uint8_t* data = apc.data() + kApcHeaderSize;
  for (size_t i = 0; i < square.size(); ++i) {
    // A count of 1 makes the stream end after this frame. Both fields are set anew for each
    // sample, so that the next code lands at the start of its own byte.
    encoder.framesLeft = 1;
    encoder.output = data + i;
    ASSERT_EQ(AdpcmEncodeStream(&encoder, &square[i]), kAdpcmOk);
    indexes.push_back(encoder.leftIndex);
  }
  // Equality with 88 checks both halves: the top is reached and not passed.
  EXPECT_EQ(*std::max_element(indexes.begin(), indexes.end()), 88);
  AdpcmDecoderState decoder;
  ASSERT_EQ(AdpcmInitDecoder(apc.data(), apc.size(), &decoder), kAdpcmOk);
  for (size_t i = 0; i < square.size(); ++i) {
    decoder.toggle = 0;  // the next code starts a new byte, as the encoder wrote it
    int16_t sample = 0;
    int16_t* out = &sample;
    int shortfall = 0;
    ASSERT_EQ(AdpcmDecode(&out, &decoder, 1, &shortfall), kAdpcmOk);
    ASSERT_EQ(decoder.leftIndex, indexes[i]) << i;
  }
}

// Codes of the largest rise run the unclamped predictor far past 32 bits; it wraps, and each
// sample is the low 16 bits of the exact sum, which only the low 16 bits of the start decide.
TEST_F(AdpcmTest, HostileCodesWrapThePredictor) {
  // At the top step a code of 7 adds about 61000, so the sum passes 2^31 after some 35000 frames;
  // 200000 leave it far beyond.
  const int frames = 200000;
  auto decode = [&](int32_t start) {
    std::vector<uint8_t> apc = Header(frames, 22050, false, start);
    apc.resize(kApcHeaderSize + frames / 2, 0x77);
    std::vector<int16_t> pcm(frames);
    EXPECT_EQ(AdpcmDecodeAll(apc.data(), apc.size(), pcm.data()), kAdpcmOk);
    return pcm;
  };
  // This start is about 61000 below the largest 32-bit value and wraps early, while 0x1234 wraps
  // much later. Their low 16 bits are equal, so the samples must be too.
  const std::vector<int16_t> high = decode(0x7FFF1234);
  EXPECT_EQ(high, decode(0x1234));
  // By the IMA rule a code of 7 adds step + step/2 + step/4 + step/8, each rounded down: 7 + 3 + 1
  // + 0 = 11.
  EXPECT_EQ(high[0], 0x1234 + 11);  // code 7 at step 7
  EXPECT_NE(high[1], high[0]);
}

TEST_F(AdpcmTest, DecodeAllRequiresTheData) {
  const std::vector<uint8_t> full =
      authoring::BuildApc(soundtest::Sine(100, 1, 8000, 300, 0.5), 1, 8000);
  std::vector<int16_t> pcm(100);
  EXPECT_EQ(AdpcmDecodeAll(full.data(), full.size(), pcm.data()), kAdpcmOk);
  // A hundred mono frames need 50 bytes of codes after the header, so even one missing byte makes
  // the call refuse the whole file.
  EXPECT_EQ(AdpcmDecodeAll(full.data(), full.size() - 1, pcm.data()), kAdpcmNotApc);
  // Twenty bytes do not even hold the 32-byte header.
  EXPECT_EQ(AdpcmDecodeAll(full.data(), 20, pcm.data()), kAdpcmNotApc);
  EXPECT_EQ(AdpcmDecodeAll(full.data(), full.size(), nullptr), kAdpcmBufferNull);
  std::vector<uint8_t> zero = full;
  // Four zero bytes at the front also spoil the magic, yet they are reported with a code of their
  // own and not as kAdpcmNotApc.
  std::memset(zero.data(), 0, 4);
  EXPECT_EQ(AdpcmDecodeAll(zero.data(), zero.size(), pcm.data()), kAdpcmPcmSizeZero);
  // A decoder given less data than its frames stops at the data's end.
  AdpcmDecoderState s;
  // Unlike AdpcmDecodeAll, AdpcmInitDecoder accepts data shorter than the header announces. Ten
  // bytes hold 20 mono codes, so 20 of the 100 frames come out and 80 are reported missing.
  ASSERT_EQ(AdpcmInitDecoder(full.data(), kApcHeaderSize + 10, &s), kAdpcmOk);
  int16_t* out = pcm.data();
  int shortfall = 0;
  AdpcmDecode(&out, &s, 100, &shortfall);
  EXPECT_EQ(out - pcm.data(), 20);
  EXPECT_EQ(shortfall, 80);
}

}  // namespace
