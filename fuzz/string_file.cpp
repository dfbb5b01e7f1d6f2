// Fuzz harness: the string file reader; what it accepts writes back and reads back the same.
// fuzz-libs: core authoring
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/StringFileWriter.h"
#include "core/files/StringManager.h"
#include "driver/FuzzSeeds.h"

using namespace Vorngen;

namespace {

// An accepted file is copied entry by entry into a writer, built again and reloaded, and the two
// sets of entries must match. A refused file must leave the manager empty.
std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  authoring::CStringFileWriter writer;
  writer.Add(1, "Bonjour", "Voix\\D1.wav", 3);
  writer.Add(7, "Sept");
  // Covers a negative id and an empty text.
  writer.Add(-2, "");
  seeds.push_back(Bytes(writer.Build()));
  authoring::CStringFileWriter empty;
  seeds.push_back(Bytes(empty.Build()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStringManager strings;
  if (!strings.LoadFromMemory(data, size)) {
    if (!strings.Entries().empty()) std::abort();  // a refused file changes nothing
    return 0;
  }
  authoring::CStringFileWriter writer;
  writer.SetHeaderValue(strings.HeaderValue());
  for (const auto& [id, e] : strings.Entries()) {
    writer.Add(id, e.text, e.sound, e.value);
    // The results are dropped; the lookups are run just to exercise them on each id.
    strings.GetString(id);
    strings.HasSoundName(id);
  }
  std::string rebuilt = writer.Build();
  CStringManager again;
  if (!again.LoadFromMemory(rebuilt.data(), rebuilt.size())) std::abort();
  if (again.Entries().size() != strings.Entries().size()) std::abort();
  for (const auto& [id, e] : strings.Entries()) {
    // Since the counts are equal and at() throws on a missing id, the loop proves that both files
    // hold the same ids.
    const StringEntry& f = again.Entries().at(id);
    if (f.text != e.text || f.sound != e.sound || f.value != e.value) std::abort();
  }
  return 0;
}
