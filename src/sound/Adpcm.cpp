// APC codec: header checks, the IMA ADPCM decoder and encoder, and the error texts.
#include "sound/Adpcm.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "host/ByteReader.h"

namespace Vorngen {

namespace {

// Converts 16-bit PCM to and from 4-bit codes stored behind a 32-byte header. AdpcmInit must
// succeed first, since the other status-returning calls refuse to work until this flag is set; the
// remaining progress lives in the caller's state objects. Decoding seeds a state from the header
// and then consumes codes in as many AdpcmDecode calls as wanted. Encoding writes the header in
// AdpcmInitEncoder and the codes in AdpcmEncodeStream, and AdpcmEncode joins the two. Both
// directions share the step tables and Difference, which keeps their predictors equal.
std::atomic<bool> g_started{false};

// Spelled as single characters so that no terminating zero is counted by sizeof; the version
// follows directly at offset 8.
constexpr char kMagic[8] = {'V', 'O', 'R', 'N', '_', 'A', 'P', 'C'};
constexpr char kVersion[4] = {'1', '.', '2', '0'};

// Indexed by status code, so the order must follow the code constants and a new code needs its
// text at the same position.
const char* const kTexts[] = {
    "The request completed successfully.",
    "Wrong Adpcm library version.",
    "You must call Adpcm_Init() first.",
    "PcmSize parameter must be even (Pcm samples are 16 bits).",
    "PcmSize parameter must not be 0.",
    "PcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "Frequency parameter must not be NULL.",
    "AdpcmSize parameter must not be 0.",
    "AdpcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "fStereo parameter must not be NULL.",
    "StreamDatas parameter must not be NULL.",
    "File is not a valid APC file.",
    "Invalid APC file version.",
    "Unknown ErrorCode parameter",
    "szOutStr parameter must not be NULL.",
};

// The step index is clamped to 0..88, which matches these 89 entries.
const int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Picked by the low three bits of a code: small differences lower the step index slowly, large
// ones raise it fast.
const int kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// From a code, the one with the next lower difference: 7 down to 0, then 9 up to 15, which maps to
// itself. kBelow walks the other way and ends at 7. EncodeSample uses them to back off from an
// overshoot.
const uint8_t kAbove[16] = {9, 0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 15};
const uint8_t kBelow[16] = {1, 2, 3, 4, 5, 6, 7, 7, 1, 0, 9, 10, 11, 12, 13, 14};

void Write32(uint8_t* p, int32_t value) {
  // Unsigned, so that negative values shift by plain bit pattern. The lowest byte goes first:
  // 22050 is stored as 22 56 00 00 in hex.
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads the five values in the order ApcWriteHeader stores them, without judging them; the caller
// must supply all 32 header bytes.
ApcHeader Fields(const uint8_t* header) {
  ApcHeader h;
  host::CByteReader fields(header + 12, 20);
  h.frames = fields.I32();
  h.rate = fields.I32();
  h.left = fields.I32();
  h.right = fields.I32();
  h.stereo = fields.I32();
  return h;
}

// The stereo flag is 0 or 1 (every reader sizes and decodes by it alike) and the frames fit
// kApcMaxPcmBytes.
bool LayoutValid(const ApcHeader& h) {
  if (h.stereo != 0 && h.stereo != 1) return false;
  // The limit is divided by the frame size, 4 bytes for stereo or 2 for mono, instead of
  // multiplying the frames, so a huge count cannot overflow.
  return h.frames >= 0 && h.frames <= kApcMaxPcmBytes / (h.stereo ? 4 : 2);
}

// Magic, version, then the layout and rate a reader can live with.
int CheckHeader(const uint8_t* header, ApcHeader& h) {
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return kAdpcmNotApc;
  if (std::memcmp(header + 8, kVersion, sizeof kVersion) != 0) return kAdpcmBadFileVersion;
  h = Fields(header);
  if (!LayoutValid(h) || h.rate <= 0) return kAdpcmNotApc;
  return kAdpcmOk;
}

// Adds an eighth of the step to the parts chosen by the low three bits; bit 3 is the sign. With
// step 16, code 5 gives 2 + 16 + 4 = 22 and code 13 gives -22.
int Difference(int code, int step) {
  int d = step >> 3;
  if (code & 4) d += step;
  if (code & 2) d += step >> 1;
  if (code & 1) d += step >> 2;
  return (code & 8) ? -d : d;
}

// One code of a channel; the predictor wraps so that hostile codes stay defined.
int16_t DecodeCode(int code, int32_t& predictor, int& index, int& step) {
  predictor = static_cast<int32_t>(static_cast<uint32_t>(predictor) +
                                   static_cast<uint32_t>(Difference(code, step)));
  // The code was applied with the old step, and the index moves only afterwards, for the next
  // code. From index 0, code 7 leads to index 8 and step 16.
  index = std::clamp(index + kIndexAdjust[code & 7], 0, 88);
  step = kSteps[index];
  return static_cast<int16_t>(static_cast<uint16_t>(predictor));
}

// Quantizes the distance from the predictor to the sample, then moves the predictor as the decoder
// will. For sample 100 with predictor 0, index 0 and step 7, the code is 7, the predictor becomes
// 11 and the step 16; later samples close the gap.
uint8_t EncodeSample(int sample, int32_t& predictor, int& index, int& step, int& difference) {
  const int e = std::clamp(sample - predictor, -32768, 32767);
  difference = e;
  int code = e < 0 ? 8 : 0;
  int m = e < 0 ? -e : e;
  if (m >= step) {
    code |= 4;
    m -= step;
  }
  if (m >= step >> 1) {
    code |= 2;
    m -= step >> 1;
  }
  // This is the finest part a code can hold, so what remains is dropped.
  if (m >= step >> 2) code |= 1;
  // Rounding can push the result past 16 bits, so the loops below take neighbouring codes until it
  // fits. With predictor 32760, step 28 and sample 32767, code 1 gives 32770; code 0 then gives
  // 32763.
  int32_t next = predictor + Difference(code, step);
  while (next > 32767) next = predictor + Difference(code = kAbove[code], step);
  while (next < -32768) next = predictor + Difference(code = kBelow[code], step);
  predictor = next;
  // Uses the code as corrected, since that is the one the decoder sees; any other would make the
  // steps drift apart.
  index = std::clamp(index + kIndexAdjust[code & 7], 0, 88);
  step = kSteps[index];
  return static_cast<uint8_t>(code);
}

// Packs two codes a byte, the first in the high half: 7 then 2 gives 0x72. The first waits in
// pending, so a lone last code must be flushed by the caller.
void PutCode(AdpcmEncoderState& s, uint8_t code) {
  if (s.toggle == 0) {
    s.pending = static_cast<uint8_t>(code << 4);
    s.toggle = 1;
  } else {
    *s.output++ = static_cast<uint8_t>(s.pending | code);
    s.pending = 0;
    s.toggle = 0;
  }
}

}  // namespace

int AdpcmInit(int32_t libraryVersion) {
  if (libraryVersion != kAdpcmLibraryVersion) return kAdpcmWrongVersion;
  g_started = true;
  return kAdpcmOk;
}

void AdpcmResetForTest() { g_started = false; }

int AdpcmGetErrorText(int code, std::string* text) {
  if (!g_started) return kAdpcmNotStarted;
  // Keeps the table lookup in range.
  if (code < 0 || code > kAdpcmTextNull) return kAdpcmUnknownCode;
  if (!text) return kAdpcmTextNull;
  *text = std::string("Adpcm Error : ") + kTexts[code];
  return kAdpcmOk;
}

size_t ApcDataSize(int32_t frames, bool stereo) {
  if (frames <= 0) return 0;
  // A stereo frame fills a byte and a mono frame half of one, rounded up: 5 frames take 5 or 3
  // bytes. Widening before adding 1 avoids overflow at the largest count.
  return stereo ? static_cast<size_t>(frames) : (static_cast<size_t>(frames) + 1) / 2;
}

void ApcWriteHeader(uint8_t* out, const ApcHeader& header) {
  std::memcpy(out, kMagic, sizeof kMagic);
  std::memcpy(out + 8, kVersion, sizeof kVersion);
  Write32(out + 12, header.frames);
  Write32(out + 16, header.rate);
  Write32(out + 20, header.left);
  Write32(out + 24, header.right);
  Write32(out + 28, header.stereo);
}

int AdpcmReadHeader(const uint8_t* header, int32_t* pcmBytes, int32_t* rate, int32_t* stereo) {
  if (!g_started) return kAdpcmNotStarted;
  if (!header) return kAdpcmBufferNull;
  if (!pcmBytes) return kAdpcmPcmSizeNull;
  if (!rate) return kAdpcmFrequencyNull;
  if (!stereo) return kAdpcmStereoNull;
  ApcHeader h;
  // The outputs are written only after the header passes, so a failure leaves them untouched.
  if (int code = CheckHeader(header, h)) return code;
  *stereo = h.stereo;
  *pcmBytes = h.frames * (*stereo ? 4 : 2);
  *rate = h.rate;
  return kAdpcmOk;
}

int AdpcmInitDecoder(const uint8_t* apc, size_t size, AdpcmDecoderState* state) {
  if (!g_started) return kAdpcmNotStarted;
  if (!apc) return kAdpcmBufferNull;
  if (!state) return kAdpcmStateNull;
  // Must come before CheckHeader, which reads the full header without knowing the size.
  if (size < kApcHeaderSize) return kAdpcmNotApc;
  ApcHeader h;
  if (int code = CheckHeader(apc, h)) return code;
  *state = AdpcmDecoderState();
  state->stereo = h.stereo;
  // The state points into the caller's buffer, which must therefore stay alive while decoding goes
  // on.
  state->input = apc + kApcHeaderSize;
  state->inputEnd = apc + size;
  state->rate = h.rate;
  state->frames = state->framesLeft = h.frames;
  state->leftPredictor = h.left;
  state->rightPredictor = h.right;
  return kAdpcmOk;
}

// Continues the same stream from a new buffer: predictors and steps carry on, but a half-read byte
// is dropped. Switch only after a whole byte has been used, which in mono means an even number of
// codes.
void AdpcmSetDecoderInput(AdpcmDecoderState* state, const uint8_t* data, size_t size) {
  state->input = data;
  state->inputEnd = data + size;
  state->toggle = 0;
}

int AdpcmDecode(int16_t** output, AdpcmDecoderState* state, int framesWanted, int* shortfall) {
  if (!g_started) return kAdpcmNotStarted;
  if (!output || !*output) return kAdpcmPcmSizeZero;
  if (!state) return kAdpcmBufferNull;
  AdpcmDecoderState& s = *state;
  const int wanted = std::max(framesWanted, 0);
  int frames = std::min(wanted, s.framesLeft);
  // Nibbles the input still holds: the pending low one, then two a byte.
  const size_t bytes =
      s.input && s.inputEnd > s.input ? static_cast<size_t>(s.inputEnd - s.input) : 0;
  const size_t nibbles = 2 * bytes + (s.toggle ? 1 : 0);
  const size_t perFrame = s.stereo ? 2 : 1;
  // This cap lets next read without a bounds check. Three bytes plus a pending code hold 7 codes:
  // 7 mono frames, or 3 stereo ones.
  frames = static_cast<int>(std::min(static_cast<size_t>(frames), nibbles / perFrame));
  int16_t* out = *output;
  // Delivers the high half of a byte first and keeps the byte for the low half, mirroring PutCode.
  auto next = [&s]() -> int {
    if (s.toggle) {
      s.toggle = 0;
      return s.pending & 0x0F;
    }
    s.pending = *s.input++;
    s.toggle = 1;
    return s.pending >> 4;
  };
  for (int f = 0; f < frames; ++f) {
    *out++ = DecodeCode(next(), s.leftPredictor, s.leftIndex, s.leftStep);
    if (s.stereo) *out++ = DecodeCode(next(), s.rightPredictor, s.rightIndex, s.rightStep);
  }
  // Only decoded frames are deducted, so after running dry the caller can supply more input and
  // continue.
  s.framesLeft -= frames;
  *output = out;
  // Counts both the end of the stream and missing input: 100 wanted with 60 left gives 40.
  if (shortfall) *shortfall = wanted - frames;
  return kAdpcmOk;
}

int AdpcmDecodeAll(const uint8_t* apc, size_t size, int16_t* pcm) {
  if (!g_started) return kAdpcmNotStarted;
  if (!apc || size < kApcHeaderSize) return kAdpcmNotApc;
  if (host::Le32(apc) == 0) return kAdpcmPcmSizeZero;
  if (!pcm) return kAdpcmBufferNull;
  const ApcHeader h = Fields(apc);
  if (!LayoutValid(h)) return kAdpcmNotApc;
  const bool stereo = h.stereo == 1;
  // The complete data must be present here, whereas AdpcmInitDecoder accepts a partial buffer.
  if (size - kApcHeaderSize < ApcDataSize(h.frames, stereo)) return kAdpcmNotApc;
  AdpcmDecoderState s;
  s.stereo = stereo;
  s.input = apc + kApcHeaderSize;
  s.inputEnd = apc + size;
  s.frames = s.framesLeft = h.frames;
  s.leftPredictor = h.left;
  s.rightPredictor = h.right;
  int16_t* out = pcm;
  int shortfall = 0;
  return AdpcmDecode(&out, &s, h.frames, &shortfall);
}

// Four PCM bytes become one, plus 32 for the header and one spare that holds the half-filled last
// byte of an odd mono count: 6 bytes give 34.
int AdpcmGetEncodedSize(int32_t pcmBytes, int32_t* encodedSize, int stereo) {
  if (!g_started) return kAdpcmNotStarted;
  if (pcmBytes == 0) return kAdpcmPcmSizeZero;
  if (stereo && pcmBytes % 4 != 0) return kAdpcmPcmSizeOdd;
  if (!encodedSize) return kAdpcmSizeNull;
  *encodedSize = pcmBytes / 4 + 33;
  return kAdpcmOk;
}

int AdpcmInitEncoder(AdpcmEncoderState* state, const int16_t* pcm, int32_t pcmBytes,
                     uint8_t* output, int32_t rate, int stereo) {
  if (!g_started) return kAdpcmNotStarted;
  if (!state) return kAdpcmStateNull;
  if (!pcm) return kAdpcmPcmNull;
  if (pcmBytes <= 0) return kAdpcmPcmSizeZero;
  if (!output) return kAdpcmBufferNull;
  if (stereo && pcmBytes % 4 != 0) return kAdpcmPcmSizeOdd;
  *state = AdpcmEncoderState();
  state->stereo = stereo ? 1 : 0;
  state->output = output + kApcHeaderSize;
  state->rate = rate;
  state->framesLeft = pcmBytes / (stereo ? 4 : 2);
  // One mono byte is no whole frame, so the first sample is not read then.
  if (state->framesLeft > 0) {
    // The first sample seeds the predictor and goes into the header, so the decoder starts from
    // the same value.
    state->leftPredictor = pcm[0];
    state->rightPredictor = stereo ? pcm[1] : 0;
  }
  ApcHeader h;
  h.frames = state->framesLeft;
  h.rate = rate;
  h.left = state->leftPredictor;
  h.right = state->rightPredictor;
  h.stereo = state->stereo;
  ApcWriteHeader(output, h);
  return kAdpcmOk;
}

// Encodes all remaining frames in one call; pcm must be the buffer given to AdpcmInitEncoder, from
// its first sample.
int AdpcmEncodeStream(AdpcmEncoderState* state, const int16_t* pcm) {
  if (!g_started) return kAdpcmNotStarted;
  if (!state) return kAdpcmStateNull;
  if (!pcm) return kAdpcmPcmNull;
  AdpcmEncoderState& s = *state;
  for (; s.framesLeft > 0; --s.framesLeft) {
    s.leftCode = EncodeSample(*pcm++, s.leftPredictor, s.leftIndex, s.leftStep, s.leftDifference);
    PutCode(s, s.leftCode);
    if (s.stereo) {
      s.rightCode =
          EncodeSample(*pcm++, s.rightPredictor, s.rightIndex, s.rightStep, s.rightDifference);
      PutCode(s, s.rightCode);
    }
  }
  // Reached with an odd mono count, as stereo frames fill whole bytes; the low half is written as
  // zero.
  if (s.toggle) {
    *s.output++ = s.pending;
    s.pending = 0;
    s.toggle = 0;
  }
  return kAdpcmOk;
}

int AdpcmEncode(const int16_t* pcm, int32_t pcmBytes, uint8_t* output, int32_t outputSize,
                int32_t rate, int stereo) {
  if (!g_started) return kAdpcmNotStarted;
  if (!pcm) return kAdpcmPcmNull;
  if (pcmBytes <= 0) return kAdpcmPcmSizeZero;
  if (!output) return kAdpcmBufferNull;
  // The size must equal the result of AdpcmGetEncodedSize exactly; a larger buffer size is refused
  // too.
  if (outputSize == 0 || outputSize != pcmBytes / 4 + 33) return kAdpcmSizeZero;
  if (stereo && pcmBytes % 4 != 0) return kAdpcmPcmSizeOdd;
  AdpcmEncoderState state;
  if (int code = AdpcmInitEncoder(&state, pcm, pcmBytes, output, rate, stereo)) return code;
  return AdpcmEncodeStream(&state, pcm);
}

}  // namespace Vorngen
