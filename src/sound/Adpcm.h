// APC codec: 16-bit PCM as 4-bit IMA ADPCM behind the 32-byte "VORN_APC" header; free
// functions that return the numbered codes of the error-text table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorngen {

constexpr int32_t kAdpcmLibraryVersion = 182;
constexpr size_t kApcHeaderSize = 32;
// Beyond this many PCM bytes a header is refused as damaged (also keeps frames x 4 in int32).
constexpr int32_t kApcMaxPcmBytes = 1 << 30;

enum AdpcmCode {
  kAdpcmOk = 0,
  kAdpcmWrongVersion = 1,
  kAdpcmNotStarted = 2,
  kAdpcmPcmSizeOdd = 3,
  kAdpcmPcmSizeZero = 4,
  kAdpcmPcmSizeNull = 5,
  kAdpcmPcmNull = 6,
  kAdpcmFrequencyNull = 7,
  kAdpcmSizeZero = 8,
  kAdpcmSizeNull = 9,
  kAdpcmBufferNull = 10,
  kAdpcmStereoNull = 11,
  kAdpcmStateNull = 12,
  kAdpcmNotApc = 13,
  kAdpcmBadFileVersion = 14,
  kAdpcmUnknownCode = 15,
  kAdpcmTextNull = 16,
};

// The fields of a header, as stored.
struct ApcHeader {
  int32_t frames = 0;  // per channel
  int32_t rate = 0;
  int32_t left = 0;   // initial predictor: the first sample of the left (or only) channel
  int32_t right = 0;  // the first right sample; 0 in mono
  int32_t stereo = 0;
};

struct AdpcmDecoderState {
  int stereo = 0;
  const uint8_t* input = nullptr;
  const uint8_t* inputEnd = nullptr;  // decoding stops here as if the frames had run out
  int toggle = 0;                     // 1: the low nibble of `pending` comes next
  int rate = 0;
  int frames = 0;
  int framesLeft = 0;
  int32_t leftPredictor = 0;
  int32_t rightPredictor = 0;
  int leftIndex = 0;
  int rightIndex = 0;
  int leftStep = 7;
  int rightStep = 7;
  uint8_t pending = 0;
};

struct AdpcmEncoderState {
  int stereo = 0;
  uint8_t* output = nullptr;
  int toggle = 0;
  int rate = 0;
  int framesLeft = 0;
  int leftDifference = 0;
  int rightDifference = 0;
  int32_t leftPredictor = 0;
  int32_t rightPredictor = 0;
  int leftIndex = 0;
  int rightIndex = 0;
  int leftStep = 7;
  int rightStep = 7;
  uint8_t leftCode = 0;
  uint8_t rightCode = 0;
  uint8_t pending = 0;
};

int AdpcmInit(int32_t libraryVersion);
// "Adpcm Error : <text of code>".
int AdpcmGetErrorText(int code, std::string* text);

// Bytes of coded data after the header: ceil(frames x channels / 2).
size_t ApcDataSize(int32_t frames, bool stereo);
// Writes the 32 header bytes (magic, "1.20", the fields).
void ApcWriteHeader(uint8_t* out, const ApcHeader& header);

// PCM bytes = frames x 4 in stereo, x 2 in mono. A stereo flag other than 0 and 1, a negative
// frame count, one past kApcMaxPcmBytes or a rate that is not positive: 13.
int AdpcmReadHeader(const uint8_t* header, int32_t* pcmBytes, int32_t* rate, int32_t* stereo);
// `size` counts the header and the data bytes that follow it; the decoder reads no further.
int AdpcmInitDecoder(const uint8_t* apc, size_t size, AdpcmDecoderState* state);
// Points the decoder at new data and starts a new byte, keeping predictors and steps.
void AdpcmSetDecoderInput(AdpcmDecoderState* state, const uint8_t* data, size_t size);
// Decodes min(wanted, frames left, frames the input holds) frames at *output and advances it.
int AdpcmDecode(int16_t** output, AdpcmDecoderState* state, int framesWanted, int* shortfall);
// Every frame the header announces; 13 for a stereo flag other than 0 and 1 or when `size` does
// not hold their data. The output must
// hold the header's PCM byte count.
int AdpcmDecodeAll(const uint8_t* apc, size_t size, int16_t* pcm);

int AdpcmGetEncodedSize(int32_t pcmBytes, int32_t* encodedSize, int stereo);
int AdpcmEncode(const int16_t* pcm, int32_t pcmBytes, uint8_t* output, int32_t outputSize,
                int32_t rate, int stereo);
int AdpcmInitEncoder(AdpcmEncoderState* state, const int16_t* pcm, int32_t pcmBytes,
                     uint8_t* output, int32_t rate, int stereo);
int AdpcmEncodeStream(AdpcmEncoderState* state, const int16_t* pcm);

// For tests: forgets AdpcmInit.
void AdpcmResetForTest();

}  // namespace Vorngen
