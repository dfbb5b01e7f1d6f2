// Fixture writer of RIFF WAV files: PCM in any layout, "fmt " chunks of any size (the PCM fields,
// then zeros, cut short under 16 bytes) or the 40-byte extensible form, LIST and other chunks
// before the data, odd sizes with their pad byte, no data chunk, and declared sizes that differ
// from the bytes written (damaged files). Also tones to fill them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

struct WavFixture {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 22050;
  uint16_t bitsPerSample = 16;
  uint32_t formatBytes = 16;  // the PCM fields then zeros (cut short below 16); 40: extensible
  std::string pcm;            // the data chunk's bytes
  // Chunks written between "fmt " and "data": a "LIST" of the form type with this payload each.
  std::vector<std::string> lists;
  std::string listType = "INFO";
  // Chunks of any id written after the lists, before "data": id, payload.
  std::vector<std::pair<std::string, std::string>> chunks;
  bool omitData = false;
  bool dataFirst = false;          // "data" before "fmt "
  int64_t declaredDataBytes = -1;  // the data chunk's size field; -1: the bytes written
  int64_t declaredRiffBytes = -1;  // the RIFF size field; -1: what the chunks take
};

std::string BuildWav(const WavFixture& fixture);
bool WriteWav(const std::string& path, const WavFixture& fixture);

// Interleaved signed 16-bit frames of a sine tone (all channels alike), little-endian.
std::string SineS16(uint32_t samplesPerSec, uint16_t channels, uint32_t frames, double frequency,
                    double amplitude);
// Unsigned 8-bit frames of the same tone.
std::string SineU8(uint32_t samplesPerSec, uint16_t channels, uint32_t frames, double frequency,
                   double amplitude);

}  // namespace authoring
