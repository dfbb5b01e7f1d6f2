// The documentary database: chapters, subchapters and cards filled by a script, browsed as link
// texts, with the cards' link flags.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vorngen {

class CSaveInput;
class CSaveOutput;

// What the database asks of the engine: texts by string id and one run of the database script.
class CDataBaseServices {
 public:
  virtual ~CDataBaseServices() = default;
  // The text of a string id (null or "" when there is none).
  virtual const char* GetString(int id) = 0;
  virtual int NewScriptHandle() = 0;
  // Loads the script under the handle, with no owner object.
  virtual bool CreateScript(int handle, const char* file) = 0;
  // Runs the script's initialisation handler; its result does not matter here.
  virtual void InitializeScript(int handle) = 0;
  virtual bool DestroyScript(int handle) = 0;
};

struct CDataBaseCard {
  uint8_t linkFlag = 0;  // non-zero: listed as a link; 0: as plain text
  int32_t chapter = 0;
  int32_t subChapter = 0;
  int32_t title = 0;  // string ids from here on
  int32_t text = 0;
  int32_t pictureText = 0;
  int32_t pictureCaption = 0;
  std::string pictureFile;
};

class CDataBase {
 public:
  using CardMap = std::map<uint32_t, CDataBaseCard>;
  using CardRef = CardMap::iterator;

  struct SubChapter {
    int title = 0;
    std::vector<CardRef> cards;  // in the order of AddCard; a card added twice is listed twice
  };
  using SubChapterMap = std::map<uint32_t, SubChapter>;
  using SubChapterRef = SubChapterMap::iterator;

  class Chapter {
   public:
    virtual ~Chapter() = default;
    int title = 0;
    SubChapterMap subChapters;         // ascending handle order
    std::vector<SubChapterRef> order;  // order of AddSubChapter
    SubChapterRef current{};
    bool currentValid = false;
  };
  using ChapterMap = std::map<uint32_t, Chapter>;
  using ChapterRef = ChapterMap::iterator;

  CDataBase() = default;
  virtual ~CDataBase() = default;
  CDataBase(const CDataBase&) = delete;
  CDataBase& operator=(const CDataBase&) = delete;

  // The services are borrowed; without them texts are empty and Create fails.
  void SetServices(CDataBaseServices* services) { m_services = services; }

  bool Create(const char* scriptFile);
  void Clear();

  bool AddChapter(int chapter, int title);
  bool AddSubChapter(int chapter, int subChapter, int title);
  bool AddCard(int card, const CDataBaseCard* record);

  // Null unless the chapter exists and has a current subchapter.
  Chapter* GetChapterByHandle(int chapter);
  bool SetCurChapterByHandle(int chapter);
  int SetCurChapterByIndex(unsigned index);
  int GetChapterIndexByHandle(int chapter) const;
  int GetSubChapterIndexByHandle(int chapter, int subChapter) const;
  int GetSubChapterHandle(unsigned chapterIndex, unsigned subChapterIndex) const;
  // The chapter argument names the chapter the caller expects to be current; it is not read.
  bool SetCurSubChapterByHandle(int chapter, int subChapter);
  int GetCurSubChapterHandle() const;

  CDataBaseCard* GetCardByHandle(int card);
  bool SetCurCardByHandle(int card);
  int GetPrevCardByHandle() const;
  int GetNextCardByHandle() const;
  int GetCurCardHandle() const { return m_currentCard; }

  // Lines "@handle[title]\r\n" (or "title\r\n" for a card whose link flag is 0).
  bool BuildSubChapterLinkText(unsigned chapterIndex, std::string& text);
  bool BuildSubChapterLinkTextByHandle(int chapter, std::string& text);
  bool BuildCardLinkText(int chapter, int subChapter, std::string& text);

  const char* GetChapterName(int chapter);
  const char* GetSubChapterName(int chapter, int subChapter);

  void SetCardFlag(int card, uint8_t flag);
  bool GetCardFlag(int card);
  void SetAllCardFlags(uint8_t flag);
  // int32 n, then n pairs {int32 handle, u8 flag} for the cards whose flag is set, by handle.
  bool SaveCardFlags(CSaveOutput& out) const;
  // Reads the whole block before applying it: a count beyond the bytes left or a short block
  // fails with a logged error and changes nothing. Unknown handles are skipped.
  bool LoadCardFlags(CSaveInput& in);

  // Read by the print manager.
  const std::vector<ChapterRef>& ChapterOrder() const { return m_chapterOrder; }
  const CardMap& Cards() const { return m_cards; }
  const ChapterMap& Chapters() const { return m_chapters; }

 private:
  const char* Text(int id) const;
  static std::string LinkLine(int handle, const char* title);
  static std::string PlainLine(const char* title);
  void SubChapterLines(const Chapter& chapter, std::string& text) const;
  int NeighbourCard(int step, const char* operation) const;

  std::vector<ChapterRef> m_chapterOrder;
  CardMap m_cards;
  ChapterMap m_chapters;
  ChapterRef m_currentChapter{};
  bool m_currentChapterValid = false;
  int32_t m_currentCard = -1;
  CDataBaseServices* m_services = nullptr;
};

}  // namespace Vorngen
