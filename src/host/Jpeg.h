// JPEG pictures over TurboJPEG: header query, decoding to packed B,G,R rows, and encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// Largest picture the decoder accepts (either side, and in total pixels).
constexpr int kMaxJpegSide = 16384;
constexpr int64_t kMaxJpegPixels = int64_t{64} << 20;

// The header reader and the decoders use one decompressor per thread, made on the thread's first
// call and kept to its end; each call reads the header once.

// Reads the picture size from the JPEG data; false for data that is not a JPEG picture or
// whose size is outside the limits above.
bool ReadJpegHeader(const uint8_t* data, size_t size, int& width, int& height);

// Decodes into out: height rows of width x 3 bytes (blue, green, red), top row first, no
// padding. On failure out is left empty and the error is kept for JpegLastError*.
bool DecodeJpegBgr24(const uint8_t* data, size_t size, int& width, int& height,
                     std::vector<uint8_t>& out);

// Decodes into caller-owned rows of exactly width x height B,G,R pixels (the header's size),
// pitchBytes apart (negative: the rows go upward in memory from destination). With rgbOrder the
// bytes of a pixel are red, green, blue instead.
bool DecodeJpegBgr24Into(const uint8_t* data, size_t size, uint8_t* destination, int pitchBytes,
                         int width, int height, bool rgbOrder = false);

// Library error of the last failed call on this thread: code (0 warning, 1 fatal, -1 none
// from the library, e.g. a size refused here) and its text.
int JpegLastErrorCode();
const char* JpegLastErrorText();

// Encodes packed B,G,R rows (pitchBytes apart, 0 = width x 3) at a quality of 1..100 with
// 4:2:0 chroma subsampling, or 4:4:4 when fullChroma is set.
bool EncodeJpegBgr24(const uint8_t* pixels, int width, int height, int pitchBytes, int quality,
                     std::vector<uint8_t>& out, bool fullChroma = false);

}  // namespace host
