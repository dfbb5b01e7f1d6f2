// Test movies: "IX" and "JP" clips with their pictures as a direct decode gives them, an APC
// tone laid over the frames, and damaged variants.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "VideoFixtures.h"
#include "authoring/ApcWriter.h"
#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"
#include "authoring/XvidWriter.h"
#include "host/Jpeg.h"
#include "video/player/XvidDecoder.h"

namespace videotest {

struct TestMovie {
  authoring::HnmMovieSpec spec;
  std::vector<std::vector<uint32_t>> pictures;  // 32-bit, as a direct decode gives them
  std::vector<uint8_t> apc;
  std::vector<uint8_t> Bytes() const { return authoring::BuildHnm(spec); }
};

// frames "IX" pictures of width x height at 200 / divisor frames a second.
inline TestMovie IxMovie(int width, int height, int frames, uint16_t divisor = 8) {
  TestMovie movie;
  movie.spec.width = static_cast<uint16_t>(width);
  movie.spec.height = static_cast<uint16_t>(height);
  movie.spec.rateDivisor = divisor;
  authoring::IxClipEncoder encoder(width, height, 80);
  for (int i = 0; i < frames; ++i) {
    const std::vector<uint32_t> picture = TestPicture(width, height, i);
    movie.spec.frames.push_back(
        {{authoring::HnmChunkSpec{"IX", 0, encoder.Encode(picture.data())}}});
    movie.pictures.push_back(encoder.Decoded());
  }
  return movie;
}

// frames "JP" pictures; the pictures are the 24-bit rows a direct decode gives.
inline TestMovie JpMovie(int width, int height, int frames, bool rgb = false,
                         std::vector<std::vector<uint8_t>>* rows = nullptr) {
  TestMovie movie;
  movie.spec.width = static_cast<uint16_t>(width);
  movie.spec.height = static_cast<uint16_t>(height);
  movie.spec.jpegRgb = rgb ? 1 : 0;
  for (int i = 0; i < frames; ++i) {
    const std::vector<uint32_t> picture = TestPicture(width, height, i);
    std::vector<uint8_t> bgr(picture.size() * 3);
    for (size_t p = 0; p < picture.size(); ++p) {
      bgr[3 * p] = static_cast<uint8_t>(picture[p]);
      bgr[3 * p + 1] = static_cast<uint8_t>(picture[p] >> 8);
      bgr[3 * p + 2] = static_cast<uint8_t>(picture[p] >> 16);
    }
    std::vector<uint8_t> jpeg;
    host::EncodeJpegBgr24(bgr.data(), width, height, 0, 90, jpeg);
    if (rows) {
      std::vector<uint8_t> decoded(bgr.size());
      host::DecodeJpegBgr24Into(jpeg.data(), jpeg.size(), decoded.data(), width * 3, width, height,
                                rgb);
      rows->push_back(decoded);
    }
    movie.spec.frames.push_back({{authoring::HnmChunkSpec{"JP", 0, jpeg}}});
  }
  return movie;
}

// frames "XV" pictures; the pictures are a separate decoder's, at 32 bits.
inline TestMovie XvMovie(int width, int height, int frames) {
  TestMovie movie;
  movie.spec.width = static_cast<uint16_t>(width);
  movie.spec.height = static_cast<uint16_t>(height);
  authoring::XvidClipEncoder encoder(width, height);
  Vorngen::CXvidDecoder decoder;
  decoder.Create(width, height);
  for (int i = 0; i < frames; ++i) {
    const std::vector<uint8_t> payload = encoder.Encode(TestPicture(width, height, i).data());
    std::vector<uint32_t> picture(size_t(width) * height);
    decoder.Decode(payload.data(), payload.size(), 32, picture.data(), width * 4);
    for (uint32_t& p : picture) p &= 0x00FFFFFF;
    movie.pictures.push_back(picture);
    movie.spec.frames.push_back({{authoring::HnmChunkSpec{"XV", 0, payload}}});
  }
  return movie;
}

// A mono tone of `seconds` at `rate` laid over the movie's frames.
inline void AddTone(TestMovie& movie, int rate, double seconds) {
  std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(8000 * std::sin(double(i) * 2 * 3.14159265 * 440 / rate));
  movie.apc = authoring::BuildApc(samples, 1, rate);
  authoring::AddHnmSound(movie.spec, movie.apc,
                         authoring::HnmSoundBlockSize(movie.apc, movie.spec.rateDivisor));
}

}  // namespace videotest
