// Ogg Vorbis writer: 16-bit PCM encoded with libvorbisenc (variable bit rate).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// `samples` holds frames x channels interleaved samples; quality -0.1 .. 1.0. Empty when the
// encoder refuses the format.
std::string BuildOgg(const std::vector<int16_t>& samples, int channels, int rate,
                     float quality = 0.4f);

}  // namespace authoring
