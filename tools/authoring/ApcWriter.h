// APC writer: 16-bit PCM coded by the APC encoder into a complete file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// `samples` holds frames x channels interleaved samples; channels 1 or 2. Empty when the
// encoder refuses (no samples). Starts the codec when it is not started.
std::vector<uint8_t> BuildApc(const std::vector<int16_t>& samples, int channels, int rate);

// A 16-bit PCM WAV file's bytes coded into an APC file; empty, with the reason in `why`, when the
// WAV reader refuses the file, its samples are not of 16 bits, or it holds no whole frame.
std::vector<uint8_t> ApcFromWav(const std::vector<uint8_t>& wav, const char* path,
                                std::string& why);

}  // namespace authoring
