// Dialogue managers: the subjects, retorts and speakers that scripts build, the turn state that
// tells the script whose line comes next, and the scripted manager that remembers the subjects
// played, tells the scene's script and drives the in-game interface's dialogue display.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "image/Color.h"

namespace Vorngen {

class CSaveInput;
class CSaveOutput;
class CStringManager;

// One line of a subject: its speaker and the string-table id of its text and voice.
struct DialogRetort {
  std::string speaker;
  int32_t textId = -1;
};

// Flag bits of a subject: the flag given to AddSubject, and hidden from the list and from
// PlaySubjectId. Scripts may use the other bits freely.
constexpr int32_t kSubjectFlagGiven = 1;
constexpr int32_t kSubjectFlagHidden = 2;

struct DialogSubject {
  std::string name;  // compared byte for byte
  int32_t flags = 0;
  int32_t textId = -1;  // its label in the subject list
  std::vector<DialogRetort> retorts;
};

struct DialogSpeaker {
  std::string name;
  CColor color{0xFFFFFFFFu};
};

// What the display plays for the current retort.
struct DialogLine {
  DialogSpeaker speaker;
  int32_t textId = -1;
};

// The answers of WhoHasToTalk besides a speaker's name, and of the name queries with no dialogue.
inline constexpr char kDialogNone[] = "NoDial";
inline constexpr char kDialogRunning[] = "Running";
inline constexpr char kDialogSubjectEnd[] = "SubjectEnd";

class CDialogManager {
 public:
  using SubjectFilter = bool (*)(const DialogSubject&);

  CDialogManager();
  virtual ~CDialogManager();

  // Empties the speakers, then the subjects.
  virtual void Reset();
  // Destroys every subject; no current subject, no retort waiting or running, last speaker
  // "NoDial". The speakers stay.
  virtual void ResetSubjects();
  virtual void AddSubject(const std::string& name, int32_t textId, bool flag);
  // Adds the speaker or replaces the colour of the one of that name.
  virtual void AddSpeaker(const std::string& name, CColor color);
  // Appends to the first subject of that name; the speaker need not exist yet.
  virtual void AddSubjectRetort(const std::string& subject, const std::string& speaker,
                                int32_t textId);
  // On the first subject of that name; nothing when there is none.
  virtual void SetDialogFlag(const std::string& subject, int32_t bits, bool set);
  // 1 when the first subject of that name has any of the bits, else 0.
  virtual int32_t GetDialogFlag(const std::string& subject, int32_t bits) const;
  virtual void RemoveSubject(const std::string& name);
  // Makes the first subject of that name current with its first retort waiting; false when
  // there is none or it has no retorts (then the subject has ended at once).
  virtual bool PlaySubject(const std::string& name);
  // Plays by name the first subject of that label that the filter accepts (no filter accepts
  // nothing); false when none.
  virtual bool PlaySubjectIf(int32_t textId, SubjectFilter filter);
  // No current subject. True.
  virtual bool ProposeSubjects(bool on);
  // Accepts the id of the running retort only: it ends, and the next one waits or the subject
  // ends.
  virtual bool EndCurrentRetort(int32_t textId);
  // No current subject; last speaker "NoDial". True.
  virtual bool EndSubject();
  // The waiting retort runs. True.
  virtual bool ContinueRetort();
  // The waiting retort's speaker, "Running", "SubjectEnd" or "NoDial".
  virtual std::string WhoHasToTalk() const;
  // The speaker of that name while a retort waits or runs in a current subject; null otherwise
  // or when it was never added.
  virtual const DialogSpeaker* FindSpeaker(const std::string& name) const;

  // The current retort's line while one waits or runs; a speaker never added speaks in white
  // under the retort's own speaker name.
  std::optional<DialogLine> LineToPlay() const;

  const std::vector<DialogSubject>& Subjects() const { return m_subjects; }
  // Null when there is no current subject.
  const DialogSubject* CurrentSubject() const;
  // Null when there is no current subject or its retorts are over.
  const DialogRetort* CurrentRetort() const;
  // The current subject's name, or "NoDial".
  std::string CurrentSubjectName() const;
  // The current retort's speaker while a retort waits or runs, else "NoDial".
  std::string CurrentSpeakerName() const;
  // The current retort's text id while a retort waits or runs, else -1.
  int32_t CurrentRetortId() const;
  const std::string& LastSpeaker() const { return m_lastSpeaker; }
  bool IsPending() const { return m_pending; }
  bool IsRunning() const { return m_running; }
  bool IsSubjectEnd() const { return m_subjectEnd; }

  // The subject list as the display shows it: one link line "@id[text]" and CR LF for each
  // subject that is not hidden, in order.
  std::string SubjectListText(const CStringManager& strings) const;

 protected:
  static constexpr size_t kNoSubject = static_cast<size_t>(-1);

  DialogSubject* FindSubject(const std::string& name);
  const DialogSubject* FindSubject(const std::string& name) const;
  // The retort waiting or running, null when none.
  const DialogRetort* ActiveRetort() const;

  std::vector<DialogSubject> m_subjects;
  std::map<std::string, DialogSpeaker> m_speakers;
  size_t m_current = kNoSubject;
  size_t m_retort = 0;
  bool m_running = false;
  bool m_pending = false;
  bool m_subjectEnd = false;
  std::string m_lastSpeaker = kDialogNone;
};

// The dialogue display of the in-game interface, as the scripted manager drives it.
class CDialogDisplay {
 public:
  virtual ~CDialogDisplay() = default;
  virtual void ShowSubjects() = 0;
  virtual void EndDialog() = 0;
  virtual void PlayCurrentRetort() = 0;
};

class CScriptDialogManager : public CDialogManager {
 public:
  CScriptDialogManager();
  ~CScriptDialogManager() override;

  // Records the name as played (whether or not a subject has it), plays it and sends
  // "StartSubject" to the current scene's script. True.
  bool PlaySubject(const std::string& name) override;
  // When on: no current subject and the display shows the subject list. True.
  bool ProposeSubjects(bool on) override;
  // When accepted, sends "EndRetort" with the id to the current scene's script.
  bool EndCurrentRetort(int32_t textId) override;
  // Also ends the display's dialogue. True.
  bool EndSubject() override;
  // Also hides the cursor and has the display play the retort. True.
  bool ContinueRetort() override;
  // Plays the first subject of that label that is not hidden. True.
  virtual bool PlaySubjectId(int32_t textId);

  // Borrowed; null for none. The display clears it before it goes.
  void SetDisplay(CDialogDisplay* display) { m_display = display; }
  CDialogDisplay* GetDisplay() const { return m_display; }
  bool IsProposing() const { return m_proposing; }
  bool WasPlayed(const std::string& name) const { return m_played.count(name) != 0; }
  const std::set<std::string>& PlayedSubjects() const { return m_played; }

  // The played subjects in a save: uint32 count, then each name as a uint32 length and its
  // bytes. A damaged record fails, logged, and leaves the set as it was.
  bool SaveSubjects(CSaveOutput& file) const;
  bool LoadSubjects(CSaveInput& file);
  // The record read into a set of its own, changing nothing here.
  static bool ReadPlayedSubjects(CSaveInput& file, std::set<std::string>& played);
  void SwapPlayedSubjects(std::set<std::string>& other) { m_played.swap(other); }

 private:
  void NotifyScene(const std::string& name, const char* event, int32_t value);

  std::set<std::string> m_played;
  bool m_proposing = false;
  CDialogDisplay* m_display = nullptr;
};

// The program's one dialogue manager.
CScriptDialogManager& GetDialogManager();

// The multiple-choice lines: one link line for the first id, then for each next id until one is
// -1. Empty when the first id is -1 (the area keeps its text).
std::string ChoiceListText(const int32_t (&ids)[4], const CStringManager& strings);

}  // namespace Vorngen
