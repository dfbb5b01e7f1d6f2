// The dialogue managers on a test core whose current scene has a script: subjects played to the
// end with their speakers in turn, the events the scene's script receives, refused ends, the
// played-subject save record (damaged ones included) and the subject and choice list texts.
#include <gtest/gtest.h>

#include "game/dialog/DialogManager.h"

extern "C" {
#include <lua.h>
}

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "authoring/StringFileWriter.h"
#include "core/CoreFakes.h"
#include "core/files/StringManager.h"
#include "core/save/SaveFile.h"
#include "support/LogCapture.h"

namespace {

using namespace Vorngen;

// What the display was asked to do, with the line the manager gave it to play.
class RecordingDisplay : public CDialogDisplay {
 public:
  // The manager is held by reference and asked again at each play call, so it has to outlive the
  // display.
  explicit RecordingDisplay(const CDialogManager& manager) : m_manager(manager) {}
  void ShowSubjects() override { calls.push_back("show subjects"); }
  void EndDialog() override { calls.push_back("end dialog"); }
  // The line is fetched during the call, so the entry shows what the manager offers at that
  // moment. "play nothing" would mean the manager asked for a line when it had none to give.
  void PlayCurrentRetort() override {
    auto line = m_manager.LineToPlay();
    calls.push_back(line ? "play " + line->speaker.name + " " + std::to_string(line->textId)
                         : "play nothing");
  }
  std::vector<std::string> calls;

 private:
  const CDialogManager& m_manager;
};

// A Lua C function carries no pointer to the fixture, so RecordEvent reaches the running test's
// list through this global. The fixture's constructor sets it and its destructor clears it.
std::vector<std::string>* g_events = nullptr;

// Joins the three script arguments into one entry, such as "Porte EndRetort 101". The name and the
// event must be strings or numbers, because lua_tostring gives null for other types and a
// std::string can't be built from null. The 0 returned is the count of Lua results.
int RecordEvent(lua_State* L) {
  g_events->push_back(std::string(lua_tostring(L, 1)) + " " + lua_tostring(L, 2) + " " +
                      std::to_string(static_cast<int>(lua_tonumber(L, 3))));
  return 0;
}

class DialogTest : public coretest::CoreTest {
 protected:
  // Prepares the script, the EVENT function and the level, but enters no scene, so a test can also
  // run without one. The script text has to be in place before EnterScene initialises the scene
  // from that path.
  DialogTest() : display(dialog) {
    g_events = &events;
    // ActionNotify passes on the name, event and value and drops its data argument, so the tests
    // see nothing of data.
    core->scriptFiles.files["Scp\\Scene.scp"] =
        "SCENE = {}\n"
        "function SCENE.Initialize() end\n"
        "function SCENE.ActionNotify(name, event, data, value) EVENT(name, event, value) end\n";
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushcfunction(L, &RecordEvent);
    lua_setglobal(L, "EVENT");
    level = new coretest::FakeLevel(core->journal, "L", "l.lvl");
    core->AddLevel(level);
    dialog.SetDisplay(&display);
  }
  ~DialogTest() override { g_events = nullptr; }

  // Makes the level current and gives its scene the script that forwards events. A failed ASSERT
  // here leaves this helper alone; the calling test carries on.
  void EnterScene() {
    ASSERT_TRUE(core->SetCurLevelByName("L"));
    level->GiveDecor();
    // The qualified name calls the Init of CScriptedObject itself, whatever the scene's own class
    // declares under that name.
    ASSERT_TRUE(level->scene.CScriptedObject::Init("S", "Scp\\Scene.scp", 100.0f));
    ASSERT_TRUE(core->GetScriptManager().InitializeScript(level->scene.GetScriptHandle()));
  }

  // "Porte" (label 100): Aldo 101, Player 102, Aldo 103; "Clef" (label 200): no retorts.
  void BuildConversation() {
    dialog.AddSpeaker("Aldo", CColor(0xFF20A040u));
    dialog.AddSpeaker("Player", CColor(0xFFFFFFFFu));
    dialog.AddSubject("Porte", 100, true);
    dialog.AddSubject("Clef", 200, false);
    dialog.AddSubjectRetort("Porte", "Aldo", 101);
    dialog.AddSubjectRetort("Porte", "Player", 102);
    dialog.AddSubjectRetort("Porte", "Aldo", 103);
  }

  // Returned as std::string so that EXPECT_EQ compares the text and prints it on a failure.
  std::string Who() const { return dialog.WhoHasToTalk(); }

  // Declared before the display, which is built with a reference to it: members are built in this
  // order and destroyed in reverse.
  CScriptDialogManager dialog;
  RecordingDisplay display;
  std::vector<std::string> events;
  coretest::FakeLevel* level = nullptr;
};

// Follows one subject through its states: a speaker's name while a retort waits, "Running" once it
// is continued, the next speaker after its end, then "SubjectEnd" and, after EndSubject, "NoDial".
TEST_F(DialogTest, SubjectRunsToItsEndWithItsSpeakersInTurn) {
  EnterScene();
  BuildConversation();
  EXPECT_TRUE(dialog.ProposeSubjects(true));
  EXPECT_TRUE(dialog.IsProposing());
  EXPECT_EQ(Who(), "NoDial");

  // Played by its label: 100 is the id given to "Porte" in BuildConversation.
  EXPECT_TRUE(dialog.PlaySubjectId(100));
  EXPECT_EQ(dialog.CurrentSubjectName(), "Porte");
  const int32_t ids[] = {101, 102, 103};
  const char* speakers[] = {"Aldo", "Player", "Aldo"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Who(), speakers[i]);
    EXPECT_EQ(dialog.CurrentSpeakerName(), speakers[i]);
    EXPECT_EQ(dialog.CurrentRetortId(), ids[i]);
    // Continuing changes the state but not the position: the speaker's name gives way to "Running"
    // while the retort id stays the same.
    EXPECT_TRUE(dialog.ContinueRetort());
    EXPECT_EQ(Who(), "Running");
    EXPECT_EQ(dialog.CurrentRetortId(), ids[i]);
    // The end must name the retort that runs. It moves on to the next one, so after 101 ends the
    // loop finds "Player" waiting with 102.
    EXPECT_TRUE(dialog.EndCurrentRetort(ids[i]));
    EXPECT_EQ(dialog.LastSpeaker(), speakers[i]);
  }
  // Past the last retort the subject is still current: the last speaker is kept until EndSubject,
  // while the speaker and id of the current retort are already "NoDial" and -1.
  EXPECT_EQ(Who(), "SubjectEnd");
  EXPECT_EQ(dialog.LastSpeaker(), "Aldo");
  EXPECT_EQ(dialog.CurrentSpeakerName(), "NoDial");
  EXPECT_EQ(dialog.CurrentRetortId(), -1);
  // Retort 103 has already ended, so a second end is refused and adds no event to the list checked
  // below.
  EXPECT_FALSE(dialog.EndCurrentRetort(103));

  EXPECT_TRUE(dialog.EndSubject());
  EXPECT_EQ(Who(), "NoDial");
  EXPECT_EQ(dialog.LastSpeaker(), "NoDial");
  EXPECT_EQ(dialog.CurrentSubjectName(), "NoDial");

  // A subject without retorts ends at once.
  EXPECT_TRUE(dialog.PlaySubject("Clef"));
  EXPECT_EQ(Who(), "SubjectEnd");
  EXPECT_EQ(dialog.CurrentSubjectName(), "Clef");

  // The scene hears of each start and each accepted end of a retort. EndSubject adds no entry of
  // its own.
  EXPECT_EQ(events, (std::vector<std::string>{"Porte StartSubject 0", "Porte EndRetort 101",
                                              "Porte EndRetort 102", "Porte EndRetort 103",
                                              "Clef StartSubject 0"}));
  // "Clef" has no retorts, so it adds no play call, not even "play nothing".
  EXPECT_EQ(display.calls,
            (std::vector<std::string>{"show subjects", "play Aldo 101", "play Player 102",
                                      "play Aldo 103", "end dialog"}));
  // "Clef" is here although EndSubject was not called for it, so a subject needn't be closed to
  // count as played.
  EXPECT_EQ(dialog.PlayedSubjects(), (std::set<std::string>{"Clef", "Porte"}));
  // ResetSubjects keeps what was played.
  dialog.ResetSubjects();
  EXPECT_TRUE(dialog.WasPlayed("Porte"));
  EXPECT_TRUE(dialog.Subjects().empty());
}

// EnterScene is left out on purpose. The conversation still advances from 101 to the Player's
// retort; the script's events are all that is missing.
TEST_F(DialogTest, EventsNeedACurrentScene) {
  BuildConversation();
  dialog.PlaySubject("Porte");
  dialog.ContinueRetort();
  EXPECT_TRUE(dialog.EndCurrentRetort(101));
  EXPECT_EQ(Who(), "Player");
  EXPECT_TRUE(events.empty());
}

// Three ends are refused for different reasons, and the state and the events stay as they were.
// The accepted end on the last line shows that the refusals did not disturb the running retort.
TEST_F(DialogTest, EndCurrentRetortIsRefusedUnlessThatRetortRuns) {
  EnterScene();
  BuildConversation();
  EXPECT_FALSE(dialog.EndCurrentRetort(101));  // no subject
  dialog.PlaySubject("Porte");
  EXPECT_FALSE(dialog.EndCurrentRetort(101));  // waiting, not continued
  EXPECT_EQ(Who(), "Aldo");
  dialog.ContinueRetort();
  EXPECT_FALSE(dialog.EndCurrentRetort(102));  // another retort's id
  EXPECT_EQ(Who(), "Running");
  EXPECT_EQ(events, std::vector<std::string>{"Porte StartSubject 0"});
  EXPECT_TRUE(dialog.EndCurrentRetort(101));
}

TEST_F(DialogTest, SubjectsOfTheSameNameActOnTheFirst) {
  dialog.AddSubject("A", 1, false);
  dialog.AddSubject("A", 2, false);
  dialog.AddSubjectRetort("A", "Aldo", 11);
  // Flags are bit masks: 4 | 8 turns on both bits, and clearing 8 leaves 4 on the first "A". The
  // second "A" keeps 0.
  dialog.SetDialogFlag("A", 4 | 8, true);
  dialog.SetDialogFlag("A", 8, false);
  ASSERT_EQ(dialog.Subjects().size(), 2u);
  EXPECT_EQ(dialog.Subjects()[0].flags, 4);
  EXPECT_EQ(dialog.Subjects()[0].retorts.size(), 1u);
  EXPECT_EQ(dialog.Subjects()[1].flags, 0);
  EXPECT_TRUE(dialog.Subjects()[1].retorts.empty());
  // The answer is 1 for a bit that is set, not the mask's own value 4.
  EXPECT_EQ(dialog.GetDialogFlag("A", 4), 1);
  EXPECT_EQ(dialog.GetDialogFlag("A", 8), 0);
  EXPECT_EQ(dialog.GetDialogFlag("a", 4), 0);  // names are case-sensitive
  // The mask -1 asks for every bit, so 0 here comes from the unknown name and not from the choice
  // of bit.
  EXPECT_EQ(dialog.GetDialogFlag("Nobody", -1), 0);

  dialog.PlaySubject("A");
  EXPECT_EQ(dialog.CurrentRetortId(), 11);
  // Removing the first leaves the second to be found; the current subject goes with it.
  dialog.RemoveSubject("A");
  EXPECT_EQ(dialog.CurrentSubject(), nullptr);
  EXPECT_EQ(Who(), "NoDial");
  ASSERT_EQ(dialog.Subjects().size(), 1u);
  // Text id 2 identifies the survivor as the second "A", since the names can't tell the two apart.
  EXPECT_EQ(dialog.Subjects()[0].textId, 2);
}

// Removing "Porte" moves "Clef" from position 1 to 0 in the list. The current subject has to
// follow it there and not stay at the old position.
TEST_F(DialogTest, RemovingAnEarlierSubjectKeepsTheCurrentOne) {
  BuildConversation();
  dialog.PlaySubject("Clef");
  dialog.RemoveSubject("Porte");
  EXPECT_EQ(dialog.CurrentSubjectName(), "Clef");
}

// Both subjects share label 5 and the hidden one was added first, so a plain search for the first
// match would play the wrong one.
TEST_F(DialogTest, PlaySubjectIdSkipsAHiddenSubject) {
  EnterScene();
  dialog.AddSubject("Cachee", 5, false);
  dialog.AddSubject("Visible", 5, false);
  dialog.AddSubjectRetort("Cachee", "Aldo", 51);
  dialog.AddSubjectRetort("Visible", "Aldo", 52);
  dialog.SetDialogFlag("Cachee", kSubjectFlagHidden, true);
  EXPECT_TRUE(dialog.PlaySubjectId(5));
  EXPECT_EQ(dialog.CurrentSubjectName(), "Visible");
  EXPECT_EQ(dialog.CurrentRetortId(), 52);
  // No subject of that label: nothing is played or sent.
  EXPECT_TRUE(dialog.PlaySubjectId(6));
  // The call returned true although label 6 matched nothing, so its result doesn't tell whether a
  // subject started.
  EXPECT_EQ(dialog.CurrentSubjectName(), "Visible");
  EXPECT_EQ(events, std::vector<std::string>{"Visible StartSubject 0"});
  EXPECT_FALSE(dialog.WasPlayed("Cachee"));
}

// Unlike a search by label, a play by name sends the event and records the name even when no
// subject has it. There is then no current subject, so nobody has to talk.
TEST_F(DialogTest, StartSubjectOfAnUnknownSubjectCarriesTheNameAskedFor) {
  EnterScene();
  BuildConversation();
  EXPECT_TRUE(dialog.PlaySubject("Inconnu"));
  EXPECT_EQ(events, std::vector<std::string>{"Inconnu StartSubject 0"});
  EXPECT_TRUE(dialog.WasPlayed("Inconnu"));
  EXPECT_EQ(Who(), "NoDial");
  EXPECT_EQ(dialog.CurrentSubject(), nullptr);
}

TEST_F(DialogTest, LineOfASpeakerNeverAddedIsWhiteUnderItsOwnName) {
  dialog.AddSpeaker("Aldo", CColor(0xFF20A040u));
  dialog.AddSubject("S", 1, false);
  dialog.AddSubjectRetort("S", "Aldo", 10);
  dialog.AddSubjectRetort("S", "Fantome", 11);
  // The subject exists but has not been played, so no retort waits and the line is empty.
  EXPECT_FALSE(dialog.LineToPlay());  // nothing waits
  dialog.PlaySubject("S");
  auto line = dialog.LineToPlay();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->speaker.name, "Aldo");
  EXPECT_EQ(line->speaker.color, CColor(0xFF20A040u));
  EXPECT_EQ(line->textId, 10);
  // The first retort has to be continued and then ended before the second one waits and LineToPlay
  // can return it.
  dialog.ContinueRetort();
  dialog.EndCurrentRetort(10);
  // Naming a speaker in a retort does not register it: the lookup finds nothing, yet the line
  // below still has a name and a colour.
  EXPECT_EQ(dialog.FindSpeaker("Fantome"), nullptr);
  line = dialog.LineToPlay();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->speaker.name, "Fantome");
  EXPECT_EQ(line->speaker.color, CColor(0xFFFFFFFFu));
  EXPECT_EQ(line->textId, 11);
}

// ProposeSubjects and EndSubject leave a waiting retort's flag on with no subject.
TEST_F(DialogTest, NoSpeakerTalksWithoutACurrentSubject) {
  BuildConversation();
  dialog.PlaySubject("Porte");
  // Proposing the list drops the current subject, so the retort that was waiting no longer names a
  // speaker or gives a line.
  dialog.ProposeSubjects(true);
  EXPECT_EQ(Who(), "NoDial");
  EXPECT_EQ(dialog.CurrentSpeakerName(), "NoDial");
  EXPECT_FALSE(dialog.LineToPlay());
  dialog.PlaySubject("Porte");
  dialog.ContinueRetort();
  dialog.EndSubject();
  // The running state outlasts the subject here, so "Running" alone doesn't prove that a subject
  // is current. EndCurrentRetort checks for the subject too and refuses.
  EXPECT_EQ(Who(), "Running");
  EXPECT_FALSE(dialog.EndCurrentRetort(101));
  // BuildConversation added Aldo, who is no longer found, so speakers have to be added again for a
  // later conversation or their lines fall back to white.
  EXPECT_EQ(dialog.FindSpeaker("Aldo"), nullptr);
}

TEST_F(DialogTest, ProposeSubjectsOffOnlyClearsTheFlag) {
  BuildConversation();
  dialog.ProposeSubjects(true);
  dialog.PlaySubject("Porte");
  EXPECT_TRUE(dialog.ProposeSubjects(false));
  EXPECT_FALSE(dialog.IsProposing());
  EXPECT_EQ(dialog.CurrentSubjectName(), "Porte");
  // Neither turning the proposal off nor playing "Porte" reaches the display: the first line waits
  // until the conversation is continued.
  EXPECT_EQ(display.calls, std::vector<std::string>{"show subjects"});
}

// ---- the played subjects in a save ----

std::vector<uint8_t> Saved(const CScriptDialogManager& dialog) {
  // A failed save is reported without stopping the test, and the bytes written so far are still
  // returned.
  CMemorySaveOutput out;
  EXPECT_TRUE(dialog.SaveSubjects(out));
  return out.Bytes();
}

// These managers have no display and no scene, which PlaySubject does not need in order to record
// a name.
TEST(DialogSave, NothingPlayedIsAZeroCountAndLoadsAsAnEmptySet) {
  CScriptDialogManager dialog;
  EXPECT_EQ(Saved(dialog), (std::vector<uint8_t>{0, 0, 0, 0}));
  CScriptDialogManager other;
  // "Vieux" is played before the load so that the empty record has something to remove: loading
  // replaces the set and does not merge with it.
  other.PlaySubject("Vieux");
  const std::vector<uint8_t> bytes = Saved(dialog);
  CMemorySaveInput in(bytes);
  EXPECT_TRUE(other.LoadSubjects(in));
  EXPECT_TRUE(other.PlayedSubjects().empty());
}

TEST(DialogSave, PlayedSubjectsRoundTripInByteOrder) {
  CScriptDialogManager dialog;
  // Five plays make four names: "a" counts once and the empty name counts too. The names starting
  // with a high byte sort last, because std::string compares characters as unsigned.
  for (const char* name : {"b", "\xC9t\xE9", "a", "", "a"}) dialog.PlaySubject(name);
  const std::vector<uint8_t> bytes = Saved(dialog);
  testsupport::Bytes expected;
  expected.I32(4).Name("").Name("a").Name("b").Name("\xC9t\xE9");
  EXPECT_EQ(bytes, expected.v);

  CScriptDialogManager loaded;
  CMemorySaveInput in(bytes);
  EXPECT_TRUE(loaded.LoadSubjects(in));
  // Nothing may be left over, since whatever follows in a save would be read from the wrong place.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(loaded.PlayedSubjects(), dialog.PlayedSubjects());
}

TEST(DialogSave, DamagedRecordsFailAndChangeNothing) {
  CScriptDialogManager dialog;
  dialog.PlaySubject("Avant");
  const std::set<std::string> before = dialog.PlayedSubjects();
  // A refusal needs both a false result and an untouched set. "Avant" is in the set beforehand, so
  // a load that cleared or partly filled it would be noticed.
  auto refused = [&](const std::vector<uint8_t>& bytes) {
    CMemorySaveInput in(bytes);
    return !dialog.LoadSubjects(in) && dialog.PlayedSubjects() == before;
  };

  testsupport::Bytes whole;
  whole.I32(2).Name("Porte").Name("Clef");
  // The cuts run from an empty record to one lacking its last byte. The full size is left out
  // because that record is valid, as the load at the end shows.
  for (size_t size = 0; size < whole.v.size(); ++size)
    EXPECT_TRUE(refused({whole.v.begin(), whole.v.begin() + static_cast<ptrdiff_t>(size)}))
        << "cut at " << size;

  testsupport::LogCapture log;
  // The logged text tells which check refused the record. The huge count is stopped at the count
  // itself, while a count of 3 with two names passes that check and fails at the third name.
  const struct {
    const char* what;
    testsupport::Bytes bytes;
    const char* logged;
  } cases[] = {
      {"huge count", testsupport::Bytes().I32(0xFFFFFFFF).Name("Porte"), "nombre de sujets"},
      {"count beyond the names", testsupport::Bytes().I32(3).Name("Porte").Name("Clef"),
       "nom de sujet"},
      {"huge length", testsupport::Bytes().I32(1).I32(0xFFFFFFF0).I32(0), "nom de sujet"},
      {"length one past the end", testsupport::Bytes().I32(1).I32(6).I32(0x41414141),
       "nom de sujet"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a message from the one before can't satisfy the check.
    log.Clear();
    EXPECT_TRUE(refused(c.bytes.v)) << c.what;
    EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
  }
  // After all the refusals the whole record still loads, and its two names replace "Avant".
  CMemorySaveInput in(whole.v);
  EXPECT_TRUE(dialog.LoadSubjects(in));
  EXPECT_EQ(dialog.PlayedSubjects(), (std::set<std::string>{"Clef", "Porte"}));
}

// ---- the subject and choice lists ----

void LoadStrings(CStringManager& strings) {
  // Builds the string table in memory. Id 404 is left out for the absent text, and 300 holds
  // printf conversions to show that texts are copied as they are.
  authoring::CStringFileWriter writer;
  writer.Add(5, "Cinq");
  writer.Add(7, "Sept");
  writer.Add(8, "Huit");
  writer.Add(100, "La porte");
  writer.Add(200, "Cache");
  writer.Add(300, "50%s %d%%");
  const std::string bytes = writer.Build();
  ASSERT_TRUE(strings.LoadFromMemory(bytes.data(), bytes.size()));
}

TEST(DialogText, SubjectListHasALinkLineForEachListedSubject) {
  CStringManager strings;
  LoadStrings(strings);
  CDialogManager dialog;
  dialog.AddSubject("Porte", 100, false);
  dialog.AddSubject("Cache", 200, false);
  dialog.AddSubject("Format", 300, true);
  dialog.AddSubject("Absent", 404, false);
  dialog.SetDialogFlag("Cache", kSubjectFlagHidden, true);
  // The order is that of adding and the hidden subject is left out. A label without a string keeps
  // its link with empty brackets, and "%s" and "%%" come through unchanged.
  EXPECT_EQ(dialog.SubjectListText(strings), "@100[La porte]\r\n@300[50%s %d%%]\r\n@404[]\r\n");

  // Many long subjects: the text grows as needed.
  CDialogManager many;
  // Each line is 16 bytes, so the whole list is 6400 bytes long.
  for (int i = 0; i < 400; ++i) many.AddSubject("S" + std::to_string(i), 100, false);
  EXPECT_EQ(many.SubjectListText(strings).size(), 400 * std::string("@100[La porte]\r\n").size());
}

// A -1 ends the list even when valid ids follow it, as in {5, -1, 7, 8}. With no -1 the list stops
// after the fourth id, so a full array needs no end marker.
TEST(DialogText, ChoiceLinesStopAtTheFirstMissingId) {
  CStringManager strings;
  LoadStrings(strings);
  const struct {
    int32_t ids[4];
    const char* text;
  } cases[] = {
      {{5, -1, 7, 8}, "@5[Cinq]\r\n"},
      {{5, 7, 8, -1}, "@5[Cinq]\r\n@7[Sept]\r\n@8[Huit]\r\n"},
      {{5, 7, 8, 300}, "@5[Cinq]\r\n@7[Sept]\r\n@8[Huit]\r\n@300[50%s %d%%]\r\n"},
      {{-1, 5, 7, 8}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChoiceListText(c.ids, strings), c.text) << c.ids[0] << " " << c.ids[1];
}

}  // namespace
