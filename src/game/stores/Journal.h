// The news journal: the entries the game adds as the story advances, and its page numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vorngen {
class CSaveInput;
class CSaveOutput;

enum NewsKind : int32_t {
  kNewsText = 0,
  kNewsVideo = 1,
  kNewsComics = 2,
  kNewsPicture = 3,
  kNewsSprite = 4,
};

struct CNewsEntry {
  int32_t kind = kNewsText;
  int32_t id = -1;     // text: the text's string id; video, comic, picture: the hint's; sprite: -1
  std::string first;   // video: thumbnail sprite; comic, picture: JPEG file; sprite: sprite file
  std::string second;  // video: video file; comic: comic script; picture: "--" or empty when it
                       // cannot be enlarged

  bool operator==(const CNewsEntry&) const = default;
};

// Entries are kept in insertion order and never removed one by one.
class CJournal {
 public:
  // The type byte of the game save's journal section, which the save manager writes before
  // the record and reads before handing the rest to LoadJournal.
  static constexpr uint8_t kSaveSectionType = 6;

  // Destroys every entry; both page numbers become 1.
  void ClearJournal();
  // Appends the entry unless its kind is outside 0..4 or it repeats one: a text, video, comic
  // or picture entry repeats any entry with its id; a sprite entry repeats a sprite entry with
  // its file, compared without regard to case. True when appended.
  bool AddNewsEntry(const CNewsEntry& entry);

  const std::vector<CNewsEntry>& Entries() const { return m_entries; }
  int32_t CurrentPage() const { return m_currentPage; }
  int32_t PageCount() const { return m_pageCount; }
  void SetPages(int32_t currentPage, int32_t pageCount);

  // Record after the section type byte: int32 entry count; per entry int32 kind, int32 id, the
  // first and second strings (int32 length, bytes); then int32 current page and page count.
  // Fails on the first failed write or on a string longer than a record holds.
  bool SaveJournal(CSaveOutput& file) const;
  // Replaces the journal, applying the repeat rule of AddNewsEntry. A short or damaged record
  // (a kind outside 0..4 included) fails with a logged error and changes nothing.
  bool LoadJournal(CSaveInput& file);

 private:
  std::vector<CNewsEntry> m_entries;
  int32_t m_currentPage = 1;
  int32_t m_pageCount = 1;
};

}  // namespace Vorngen
