// Fixture writer of RIFF WAV files and tones.
#include "authoring/WavWriter.h"

#include <cmath>
#include <fstream>

namespace authoring {
namespace {

// Assembles a RIFF WAV file in memory from nested chunks and makes sine tones to fill it. BuildWav
// gathers the format, list, extra and data chunks behind the "WAVE" form type and wraps them in
// the outer RIFF chunk through the same Chunk helper. A declared size changes only a chunk's size
// field, never the bytes written. Integers are stored low byte first.
void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void Chunk(std::string& out, const char* id, const std::string& body, int64_t declared = -1) {
  out.append(id, 4);
  Put32(out, uint32_t(declared >= 0 ? declared : int64_t(body.size())));
  out += body;
  // RIFF chunks start at even offsets. The pad byte is not counted in the chunk's own size: a
  // 3-byte body declares 3 and takes 4.
  if (body.size() & 1) out += '\0';
}

std::string FormatBody(const WavFixture& f) {
  std::string body;
  const uint16_t block = uint16_t(f.channels * (f.bitsPerSample / 8));
  // The extensible form carries this marker here and moves the real tag into its sub-format GUID.
  Put16(body, f.formatBytes == 40 ? 0xFFFE : f.formatTag);
  Put16(body, f.channels);
  Put32(body, f.samplesPerSec);
  Put32(body, f.samplesPerSec * block);
  Put16(body, block);
  Put16(body, f.bitsPerSample);
  if (f.formatBytes == 40) {
    // The bytes that follow this field: 2 for the valid bits, 4 for the mask and 16 for the GUID.
    Put16(body, 22);  // extra bytes
    Put16(body, f.bitsPerSample);
    Put32(body, f.channels == 2 ? 3 : 4);  // speaker mask
    Put16(body, f.formatTag);              // sub-format GUID: the tag, then the fixed tail
    static const unsigned char kTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.append(reinterpret_cast<const char*>(kTail), sizeof kTail);
  } else {
    // The fields above take 16 bytes. A size of 18 adds two zeros here; a size of 14 leaves them
    // alone and the next line cuts two off.
    body.resize(f.formatBytes < 16 ? 16 : f.formatBytes, '\0');
    body.resize(f.formatBytes);
  }
  return body;
}

std::string Sine(uint32_t rate, uint16_t channels, uint32_t frames, double frequency,
                 double amplitude, bool eightBit) {
  std::string out;
  for (uint32_t i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2.0 * M_PI * frequency * double(i) / double(rate));
    for (uint16_t c = 0; c < channels; ++c) {
      // At amplitude 1, 8-bit samples run from 1 to 255 around 128 and 16-bit ones from -32767 to
      // 32767.
      if (eightBit)
        out += char(uint8_t(std::lround(128.0 + v * 127.0)));
      else
        Put16(out, uint16_t(int16_t(std::lround(v * 32767.0))));
    }
  }
  return out;
}

}  // namespace

std::string BuildWav(const WavFixture& f) {
  std::string body = "WAVE";
  std::string data;
  // Built apart so the same chunk can go before or after the others.
  Chunk(data, "data", f.pcm, f.declaredDataBytes);
  if (f.dataFirst && !f.omitData) body += data;
  Chunk(body, "fmt ", FormatBody(f));
  for (const std::string& list : f.lists) Chunk(body, "LIST", f.listType + list);
  for (const auto& [id, payload] : f.chunks) Chunk(body, id.c_str(), payload);
  if (!f.dataFirst && !f.omitData) body += data;
  std::string out;
  Chunk(out, "RIFF", body, f.declaredRiffBytes);
  return out;
}

bool WriteWav(const std::string& path, const WavFixture& fixture) {
  std::ofstream file(path, std::ios::binary);
  std::string bytes = BuildWav(fixture);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(file);
}

std::string SineS16(uint32_t rate, uint16_t channels, uint32_t frames, double frequency,
                    double amplitude) {
  return Sine(rate, channels, frames, frequency, amplitude, false);
}

std::string SineU8(uint32_t rate, uint16_t channels, uint32_t frames, double frequency,
                   double amplitude) {
  return Sine(rate, channels, frames, frequency, amplitude, true);
}

}  // namespace authoring
