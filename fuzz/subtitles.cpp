// Fuzz harness: subtitle files in both entry layouts, and the cursor over what they give.
// fuzz-libs: video core world
#include <string>

#include "driver/FuzzSeeds.h"
#include "video/SubtitleList.h"

using namespace Vorngen;

// The same bytes go through both subtitle parsers, whichever layout they were written in, and each
// resulting list is asked for its text at rising times.
void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const std::string files[] = {
      "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:00:03,000 --> "
      "00:00:04,000\r\nfirst\r\nsecond\r\n\r\n",
      "1\n00:01:05,500 --> 00:01:07,000\nline feeds only\n",
      "{12.5}{15}two|words\n{20}{21}x\r\n",
  };
  for (const std::string& f : files) seeds.emplace_back(f.begin(), f.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSrtSubtitleList srt;
  CSubtitleList oneLine;
  for (CSubtitleList* list : {static_cast<CSubtitleList*>(&srt), &oneLine}) {
    list->Parse(reinterpret_cast<const char*>(data), size);
    // The times run from one second before zero in steps of 7.25, giving 56 queries per list.
    for (float t = -1.0f; t < 400.0f; t += 7.25f) {
      const char* text = list->TextAt(t);
      // Measuring reads the text up to its terminator, so TextAt must return a valid string even
      // when no subtitle is due. The volatile keeps the read from being optimised away.
      volatile size_t n = std::char_traits<char>::length(text);
      (void)n;
    }
  }
  return 0;
}
