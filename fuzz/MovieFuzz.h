// Shared by the movie harnesses: the input played by the movie player from memory without
// threads, at 32 and 16 bits, with an overlay callback (so "AL" chunks are looked up) and a
// sound target for every frame; and seed movies of one codec with a sound track and "AL" chunks.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "authoring/ApcWriter.h"
#include "authoring/HnmWriter.h"
#include "video/player/MoviePlayer.h"

namespace moviefuzz {

inline void PlayMovie(const uint8_t* data, size_t size) {
  for (int depth : {32, 16}) {
    Vorngen::MoviePlayer player;
    player.SetSource(Vorngen::MoviePlayer::kSourceMemory);
    player.SetOverlayCallback([](int, void*, int, void*) {}, nullptr);
    if (player.OpenMemory(data, size, depth) != Vorngen::kMovieOk) continue;
    std::vector<uint8_t> target(size_t(player.GetWidth()) * player.GetHeight() * 4);
    std::vector<uint8_t> spare(target.size());
    player.SetSpareTarget(spare.data());
    if (player.StartInline(target.data(), 4) != Vorngen::kMovieOk) continue;
    std::vector<uint8_t> sound(player.BlockBytes() * 32);
    for (int frame = 0; frame < 64; ++frame) {
      const size_t length = frame == 0 ? sound.size() : player.BlockBytes();
      if (player.PresentInline(sound.data(), length) != Vorngen::kMovieOk) break;
    }
  }
}

// Seeds: a few frames of the codec's payloads, with a short APC track and an "AL" chunk.
inline void MovieSeeds(std::vector<std::vector<uint8_t>>& seeds, const char* tag, int width,
                       int height, const std::vector<std::vector<uint8_t>>& payloads,
                       uint8_t jpegRgb = 0) {
  std::vector<int16_t> samples(4000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(6000 * std::sin(double(i) * 0.06));
  const std::vector<uint8_t> apc = authoring::BuildApc(samples, 1, 11025);
  for (int variant = 0; variant < 2; ++variant) {
    authoring::HnmMovieSpec movie;
    movie.width = static_cast<uint16_t>(width);
    movie.height = static_cast<uint16_t>(height);
    movie.jpegRgb = jpegRgb;
    for (const std::vector<uint8_t>& payload : payloads) {
      authoring::HnmFrameSpec frame;
      frame.chunks.push_back({tag, 0, payload, -1});
      if (variant == 1) frame.chunks.push_back({"AL", 0, {1, 10, 3, 31, 0, 0}, -1});
      movie.frames.push_back(frame);
    }
    if (variant == 1) authoring::AddHnmSound(movie, apc, authoring::HnmSoundBlockSize(apc, 8));
    seeds.push_back(authoring::BuildHnm(movie));
  }
}

}  // namespace moviefuzz
