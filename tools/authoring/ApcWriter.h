// APC writer: 16-bit PCM coded by the APC encoder into a complete file.
#pragma once

#include <cstdint>
#include <vector>

namespace authoring {

// `samples` holds frames x channels interleaved samples; channels 1 or 2. Empty when the
// encoder refuses (no samples). Starts the codec when it is not started.
std::vector<uint8_t> BuildApc(const std::vector<int16_t>& samples, int channels, int rate);

}  // namespace authoring
