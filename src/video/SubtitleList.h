// Subtitle lists: the timed texts of one movie read from a whole file, and the text that belongs
// to the movie's current time, found by a cursor that only moves forward.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace Vorngen {

class CFileManager;

struct SubtitleEntry {
  float start = 0.0f;  // seconds
  float end = 0.0f;
  std::string text;
};

// The base list reads one entry a line: "{start}{end}text", '|' in the text a line break.
class CSubtitleList {
 public:
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;

  CSubtitleList() = default;
  virtual ~CSubtitleList();
  CSubtitleList(const CSubtitleList&) = delete;
  CSubtitleList& operator=(const CSubtitleList&) = delete;

  // Reads one entry at the stream's position; false when its numbers cannot be read (the entry
  // is dropped and parsing ends).
  virtual bool ReadEntry(std::istream& in, float& start, float& end, std::string& text);
  // The factor of the SubRip time formula; set it before Load.
  virtual void SetTimeBase(float k) { m_timeBase = k; }
  float GetTimeBase() const { return m_timeBase; }

  // Replaces the entries with those of the file, read through the file manager (the core's when
  // none is given). False, logged, for a file that does not open, is larger than kMaxFileBytes
  // or reads short; the list is then empty.
  bool Load(const char* name, CFileManager* files = nullptr);
  // The entries of a file's bytes, as Load parses them.
  void Parse(const char* data, size_t size);
  // The text to show at time t (seconds): the cursor entry's when start < t < end; otherwise the
  // cursor steps past the entries that end before t and "" is answered this time. Never null.
  const char* TextAt(float t);
  void Rewind() { m_cursor = 0; }
  void Clear();

  const std::vector<SubtitleEntry>& Entries() const { return m_entries; }

 protected:
  float m_timeBase = 100.0f;

 private:
  size_t m_cursor = 0;
  std::vector<SubtitleEntry> m_entries;
};

// SubRip entries: a counter line, "h:m:s,ms --> h:m:s,ms", text lines up to an empty line.
// A time is k x k x h + k x m + s + ms / 1000 with k the time base (60 for real hours).
class CSrtSubtitleList : public CSubtitleList {
 public:
  bool ReadEntry(std::istream& in, float& start, float& end, std::string& text) override;
};

}  // namespace Vorngen
