// The HUD's dialogue display and voice-over, headless on the demo data root: a dialogue run
// through the HUD's commands with its subject list, replies, voices and subtitles, the voice file
// chosen for a line, the subtitle rule, the skip of a voice, the multiple-choice lines, every
// dialogue command's effect and its malformed forms, and the radio room of the sample game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "Startup.h"
#include "authoring/StringFileWriter.h"
#include "core/GameChild.h"
#include "core/HeadlessEngineFixture.h"
#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "game/GameCore.h"
#include "game/HudTestFixture.h"
#include "game/MainInterface.h"
#include "game/dialog/DialogManager.h"
#include "game/hud/HudCells.h"
#include "platform/Quit.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "support/FakeClock.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"

namespace fs = std::filesystem;

namespace {

using namespace Vorngen;

using hudtest::kSceneScript;

// Not itself an index into InputState.keys: each use passes it through KeyCodeOf, which gives the
// index.
constexpr int kSpace = 57;

// Fixture for tests that start the engine themselves. SetUp only puts the scene script in place,
// so a test can still replace files or set the mouse before it calls Start or StartInScene. The
// helpers read game and hud, so they come after that call.
class HudDialogTest : public coretest::HeadlessEngineTest {
 protected:
  // The script must be on disk before an engine loads the scene. A test that needs more from it
  // writes the same path again before StartInScene, as the test of the zone beneath the choices
  // does.
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    PutLooseFile("Scp\\Lanterne.scp", kSceneScript);
  }
  // The key state and the dialogue manager are global and outlive a test, so a space left down or
  // a list of subjects would leak into the next one. This also covers a test that an ASSERT ended
  // early. DestroyEngine has to bear a second call, since the radio room test has already made
  // one.
  void TearDown() override {
    InputState.keys[KeyCodeOf(kSpace)] = 0;
    GetDialogManager().Reset();
    DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // Creates the engine and stops there, with no scene entered, which is enough for tests that call
  // the HUD directly. The ASSERT macros need a function that returns void, so the two pointers are
  // handed over through the fixture's fields.
  void Start() {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(CreateEngine(exe));
    game = CGameCore::Get();
    ASSERT_NE(game, nullptr);
    hud = CMainInterface::Get();
    ASSERT_NE(hud, nullptr);
  }
  // Goes on through the main menu into the panorama. Tests that look for "Scene ..." lines in the
  // log need this one, because those lines are written by ActionNotify in the script of that
  // scene.
  void StartInScene() {
    Start();
    LeaveTheMainMenu(clock);
    RunPasses(clock, 30);
    ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  }
  // Each tuple is the id, the text and the sound name of a line, with "" for a line that names no
  // sound. The string file is built in memory and handed to the game's string manager, so the game
  // must exist first.
  void AddStrings(const std::vector<std::tuple<int, std::string, std::string>>& texts) {
    authoring::CStringFileWriter writer;
    for (const auto& [id, text, sound] : texts) writer.Add(id, text, sound);
    const std::string bytes = writer.Build();
    ASSERT_TRUE(game->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  }
  // A command's result, "(none)" for no result.
  std::string Command(const char* command, const char* arguments = "") {
    const char* result = hud->OnCommand(command, arguments);
    return result ? result : "(none)";
  }
  // Area 0 holds the subtitle and area 2 the lines to click. The cast gives null when the area has
  // no item or an item of another type, so tests check the pointer before the first use.
  CTxtItem* Subtitle() const { return dynamic_cast<CTxtItem*>(hud->GetDialogueArea(0)->GetItem()); }
  CLinkTextItem* Links() const {
    return dynamic_cast<CLinkTextItem*>(hud->GetDialogueArea(2)->GetItem());
  }
  // The file of the voice sound of that id in the sound manager, "" when there is none.
  static std::string VoiceFile(CSoundManagerEx* sounds, int id) {
    // A voice is registered under the decimal form of its line's id. HasSound is asked first
    // because the result of GetNameSnd is used at once. Tests also read "" as proof that a voice
    // was stopped and its sound removed.
    const std::string name = std::to_string(id);
    if (!sounds->HasSound(name.c_str())) return "";
    return sounds->GetNameSnd(name.c_str())->GetFileName();
  }
  // Puts the mouse on the middle of the link and clicks it through the frames.
  void ClickLink(size_t index) {
    CLinkTextItem* links = Links();
    ASSERT_NE(links, nullptr);
    ASSERT_LT(index, links->GetLinks().size());
    const CLinkTextItem::Link& link = links->GetLinks()[index];
    // The area's position is a fraction of the screen, while the link's box is in pixels inside
    // the text, so only the first is scaled. With X 0.25 on a 640 wide screen and a link from 10
    // to 110, the mouse goes to 160 + 60 = 220. For Y the scroll offset is taken off as well,
    // since the box is measured in the unscrolled text.
    InputState.mouseX =
        static_cast<int>(links->GetX() * game->GetGameWidth()) + (link.left + link.right) / 2;
    InputState.mouseY = static_cast<int>(links->GetY() * game->GetGameHeight()) +
                        (link.top + link.bottom) / 2 - links->GetScrollOffset();
    // The frames see the pointer on the link before the button goes down, then see the press and
    // the release in separate passes, so that it counts as one click.
    RunPasses(clock, 2);
    display->SetMouseButton(0, true);
    RunPasses(clock, 1);
    display->SetMouseButton(0, false);
    RunPasses(clock, 2);
  }
  // One press of the left button as the HUD's frame sees it.
  void Skip() {
    // Sets the game's button state directly and calls the check by hand, so no frame runs in
    // between. The second check, with the button up, lets the HUD see the release; without it the
    // next press could pass for the same one still held.
    game->SetButtonDown(0, true);
    hud->CheckSkipVoiceOff();
    game->ClearButtonDown(0);
    hud->CheckSkipVoiceOff();
  }
  // The search resumes one character after each match, so overlapping matches count: "aa" is found
  // twice in "aaa".
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }

  testsupport::FakeClock clock;
  // Both pointers are borrowed from the engine's own accessors in Start and are not deleted here.
  // They are null before Start and must not be used after DestroyEngine.
  CGameCore* game = nullptr;
  CMainInterface* hud = nullptr;
};

// ---- a dialogue run ----

TEST_F(HudDialogTest, ADialogueRunsItsSubjectsAndRepliesToTheEndWithSpeakersInTurn) {
  StartInScene();
  AddStrings({{9101, "Le phare", ""},
              {9102, "Le bateau", ""},
              {9201, "Bonsoir.", "vent"},
              {9202, "Bonsoir, gardien !", "vent"},
              {9203, "Qui parle ?", "BLABLA.WAV"}});
  for (const auto& [command, arguments] :
       std::vector<std::pair<const char*, const char*>>{{"ResetSubjects", ""},
                                                        {"AddSpeaker", "Gardien 255 200 100"},
                                                        {"AddSpeaker", "Station 300 -5 7"},
                                                        {"AddSubject", "Phare 9101 0"},
                                                        {"AddSubject", "Bateau 9102 1"},
                                                        {"AddSubjectRetort", "Phare Gardien 9201"},
                                                        {"AddSubjectRetort", "Phare Station 9202"},
                                                        {"AddSubjectRetort", "Bateau Inconnu 9203"},
                                                        {"ProposeSubjects", ""}})
    EXPECT_EQ(Command(command, arguments), "1") << command;

  // The subject list: links in the multiple-choice area, the cursor shown.
  EXPECT_EQ(hud->GetActiveTextArea(), hud->GetDialogueArea(2));
  EXPECT_TRUE(hud->GetDialogueArea(2)->m_active);
  EXPECT_TRUE(hud->IsQcm());
  EXPECT_TRUE(hud->IsCursorShown());
  EXPECT_TRUE(hud->IsInteractionLocked());
  ASSERT_NE(Links(), nullptr);
  // "Bateau" was added with flag 1 and is listed all the same, so that flag alone does not keep a
  // subject out.
  ASSERT_EQ(Links()->GetLinks().size(), 2u);
  EXPECT_EQ(Links()->GetLinks()[0].card, 9101);
  EXPECT_EQ(Links()->GetLinks()[1].card, 9102);
  // Showing the list is not yet a dialogue: nobody has to talk until a subject is played.
  EXPECT_EQ(Command("WhoHasToTalk"), "NoDial");

  // A click on the first line plays its subject, through the HUD's script.
  ClickLink(0);
  // Once a subject plays, its first reply only waits. WhoHasToTalk gives the name of the speaker
  // whose turn it is, and the voice and subtitle start with ContinueRetort.
  EXPECT_EQ(Command("WhoHasToTalk"), "Gardien") << Log();
  EXPECT_EQ(Command("CurrentSubject"), "Phare");
  EXPECT_EQ(Command("CurrentSpeaker"), "Gardien");
  EXPECT_EQ(Command("CurrentRetort"), "9201");

  CSoundManagerEx* sounds = game->GetSoundManager();
  struct Turn {
    int id;
    const char* speaker;
    uint32_t color;
    const char* text;
    const char* next;
  };
  // The colours check how AddSpeaker packs its three numbers under a full alpha: 255 200 100 gives
  // FF C8 64. For "300 -5 7" the result is FF FF 07, so a part out of range on either side becomes
  // 255, and -5 does not become 0.
  for (const Turn& t : {Turn{9201, "Gardien", 0xFFFFC864u, "Bonsoir.", "Station"},
                        Turn{9202, "Station", 0xFFFFFF07u, "Bonsoir, gardien !", "SubjectEnd"}}) {
    SCOPED_TRACE(t.id);
    EXPECT_EQ(Command("ContinueRetort"), "1");
    EXPECT_EQ(Command("WhoHasToTalk"), "Running");
    EXPECT_FALSE(hud->IsCursorShown());
    EXPECT_FALSE(hud->IsQcm());
    EXPECT_EQ(VoiceFile(sounds, t.id), "OGG\\vent.ogg");
    ASSERT_NE(Subtitle(), nullptr);
    EXPECT_TRUE(hud->GetDialogueArea(0)->m_active);
    EXPECT_STREQ(Subtitle()->GetText(), t.text);
    EXPECT_EQ(Subtitle()->GetColor(), t.color);
    EXPECT_EQ(Command("EndCurrentRetort", "1"), "0");  // not the running one
    // The voice's end, skipped, ends the retort through the HUD's script; the press is used.
    game->SetButtonDown(0, true);
    // The first check stops the voice and clears the button, so the same press cannot also act as
    // a click elsewhere. The second runs with the button up, which makes the press of the next
    // turn a new one.
    hud->CheckSkipVoiceOff();
    EXPECT_FALSE(game->ButtonDown(0));
    hud->CheckSkipVoiceOff();
    EXPECT_EQ(VoiceFile(sounds, t.id), "");
    EXPECT_EQ(Command("WhoHasToTalk"), t.next) << Log();
    // The last speaker stays known between replies and after the final one. Only EndSubject brings
    // it back to "NoDial".
    EXPECT_EQ(Command("LastSpeaker"), t.speaker);
  }
  EXPECT_EQ(Command("EndSubject"), "1");
  EXPECT_EQ(Command("WhoHasToTalk"), "NoDial");
  EXPECT_EQ(Command("LastSpeaker"), "NoDial");
  EXPECT_FALSE(hud->GetActiveTextArea()->m_active);
  EXPECT_FALSE(hud->IsQcm());
  EXPECT_FALSE(hud->IsInteractionLocked());
  EXPECT_TRUE(hud->IsCursorShown());

  // A speaker never added speaks in white under the retort's name; the babble by its name.
  EXPECT_EQ(Command("PlaySubject", "Bateau"), "1");
  EXPECT_EQ(Command("CurrentSpeaker"), "Inconnu");
  EXPECT_EQ(Command("ContinueRetort"), "1");
  EXPECT_EQ(VoiceFile(sounds, 9203), "wav\\Blabla.wav");
  EXPECT_STREQ(Subtitle()->GetText(), "Qui parle ?");
  EXPECT_EQ(Subtitle()->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(Command("EndCurrentRetort", "9203"), "1");
  EXPECT_EQ(Command("WhoHasToTalk"), "SubjectEnd");
  EXPECT_EQ(Command("EndSubject"), "1");

  // The scene script logs the value of an event, not its data: StartSubject carries 0 and
  // EndRetort the id of the reply that ended. The order shows that both ways of ending a reply,
  // the skip and the EndCurrentRetort command, reach the scene.
  EXPECT_TRUE(InOrder(Log(), {"Scene Phare StartSubject 0", "Scene Phare EndRetort 9201",
                              "Scene Phare EndRetort 9202", "Scene Bateau StartSubject 0",
                              "Scene Bateau EndRetort 9203"}))
      << Log();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// ---- voices ----

TEST_F(HudDialogTest, PlayVoiceTakesTheLinesFileOrTheBabbleAndRefusesTheSameIdTwice) {
  Start();
  AddStrings({{9301, "Un", "BLABLA.WAV"},
              {9302, "Deux", "vent"},
              {9303, "Trois", "Absent"},
              {9304, "Quatre", "blabla.wav"}});
  CSoundManagerEx* sounds = hud->GetOwnSoundManager();
  // The four ways to a file: the babble by its name, a name without extension that becomes an OGG
  // file, a name with no file behind it that falls back to the babble, and the babble's name in
  // lower case.
  const struct {
    int id;
    const char* file;
  } cases[] = {{9301, "wav\\Blabla.wav"},
               {9302, "OGG\\vent.ogg"},
               {9303, "wav\\Blabla.wav"},
               {9304, "wav\\Blabla.wav"}};
  // Each row leaves its sound in the manager, so the ids must differ from row to row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(hud->PlayVoice("Gardien", 0, c.id, nullptr, sounds));
    EXPECT_STREQ(hud->GetReplySoundName(), std::to_string(c.id).c_str());
    EXPECT_TRUE(hud->IsReplyPlaying());
    EXPECT_EQ(VoiceFile(sounds, c.id), c.file);
    EXPECT_EQ(sounds->GetNameSnd(std::to_string(c.id).c_str())->GetCategory(), kSoundVoice);
    // Its sound still exists: the line and its babble are refused.
    EXPECT_FALSE(hud->PlayVoice("Gardien", 0, c.id, nullptr, sounds));
  }
  EXPECT_FALSE(hud->PlayVoice("Gardien", 0, 9399, nullptr, sounds));  // no such text
  EXPECT_FALSE(hud->PlayVoice("Gardien", 0, 9302, nullptr, nullptr));
}

TEST_F(HudDialogTest, RepliesOfOtherSpeakersAreSubtitledAndThePlayersByTheOption) {
  Start();
  AddStrings({{9311, "Sans voix", "NV_9311"},
              {9312, "Avec voix", "vent"},
              {9313, "Sa voix", "vent"},
              {9314, "La radio", "vent"}});
  CSoundManagerEx* sounds = hud->GetOwnSoundManager();
  // With the option off, voiced lines of Player and Erudit have no subtitle, while the line whose
  // sound is "NV_9311" is shown even for Player. Station is shown whatever the option says, with
  // mode 0 or -1, and only mode -2 hides it. The rows with the option on show that it brings the
  // subtitle back.
  const struct {
    const char* speaker;
    int id;
    int mode;
    bool subtitlesOn, shown;
  } cases[] = {
      {"Player", 9311, 0, false, true},   {"Player", 9312, 0, false, false},
      {"player", 9312, 0, true, true},    {"Erudit", 9313, 0, false, false},
      {"Off", 9313, 0, true, true},       {"Station", 9314, 0, false, true},
      {"Station", 9314, -1, false, true}, {"Station", 9314, -2, false, false},
  };
  const CColor color(0xFF40C0FFu);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speaker << " " << c.id << " mode " << c.mode);
    hud->SetSubtitles(c.subtitlesOn);
    ASSERT_TRUE(hud->PlayDialog(c.speaker, c.mode, c.id, &color, sounds));
    EXPECT_EQ(hud->GetDialogueArea(0)->m_active, c.shown);
    if (c.shown) {
      EXPECT_EQ(Subtitle()->GetColor(), color.value);
    }
    hud->EndDialog();
    EXPECT_FALSE(hud->GetDialogueArea(0)->m_active);
    // EndDialog puts the subtitle away but is not relied on to remove the sound. Ids such as 9312
    // and 9314 come back in later rows, and PlayVoice refuses an id whose sound still exists.
    sounds->DestroySound(std::to_string(c.id).c_str());
  }
}

TEST_F(HudDialogTest, HeldSpaceSkipsOneReplyAndASkipWithTheCursorShownDoesNothing) {
  Start();
  AddStrings({{9321, "Premiere", "vent"}, {9322, "Seconde", "vent"}});
  CSoundManagerEx* sounds = hud->GetOwnSoundManager();
  // A reference into the global key table, so writing to it is pressing or releasing the key for
  // the next check.
  uint8_t& space = InputState.keys[KeyCodeOf(kSpace)];

  ASSERT_TRUE(hud->PlayDialog("Station", 0, 9321, nullptr, sounds));
  hud->ShowCursor(true);
  Skip();
  EXPECT_EQ(VoiceFile(sounds, 9321), "OGG\\vent.ogg");  // the cursor is shown
  hud->ShowCursor(false);

  space = 1;
  hud->CheckSkipVoiceOff();
  EXPECT_EQ(VoiceFile(sounds, 9321), "");
  EXPECT_FALSE(hud->GetDialogueArea(0)->m_active);
  ASSERT_TRUE(hud->PlayDialog("Station", 0, 9322, nullptr, sounds));
  EXPECT_TRUE(hud->GetDialogueArea(0)->m_active);
  // The press has already been used for 9321, so holding the key through three more checks must
  // leave 9322 playing. It takes one check with the key up before the next press counts, which is
  // why a check stands between the two writes below.
  for (int frame = 0; frame < 3; ++frame) hud->CheckSkipVoiceOff();
  EXPECT_EQ(VoiceFile(sounds, 9322), "OGG\\vent.ogg");  // still held
  space = 0;
  hud->CheckSkipVoiceOff();
  space = 1;
  hud->CheckSkipVoiceOff();
  EXPECT_EQ(VoiceFile(sounds, 9322), "");
  space = 0;

  // While choices are shown a skip stops nothing; with no reply it is not taken.
  ASSERT_TRUE(hud->PlayDialog("Station", 0, 9321, nullptr, sounds));
  hud->SetQcm(true);
  // The result tells whether the skip was taken, not whether a voice stopped: it is true here
  // although 9321 goes on. The line could be played a second time because its first skip had
  // removed the sound.
  EXPECT_TRUE(hud->SkipVoiceOff());
  EXPECT_EQ(VoiceFile(sounds, 9321), "OGG\\vent.ogg");
  hud->EndDialog();
  EXPECT_FALSE(hud->SkipVoiceOff());
}

TEST_F(HudDialogTest, AGarbledSpeakerKeepsThePunctuationOfItsPricedLine) {
  Start();
  AddStrings({{9331, "Cela coute %d, vite !", "vent"}, {9332, "Le sujet", ""}});
  // The price replaces the %d of the line with that id, so the text becomes "Cela coute 12, vite
  // !" before any garbling.
  hud->RetortPrices()[9331] = 12;
  // With both globals at 0, Technicien's lines are garbled while Station's stay readable. Raising
  // bAvatarAstral alone, at the end of the test, is enough to make Technicien readable too.
  ASSERT_TRUE(CScriptFunction::SetGlobalFloat("bAvatarAstral", 0));
  ASSERT_TRUE(CScriptFunction::SetGlobalFloat("bAvatarConque", 0));
  EXPECT_EQ(hud->BuildReplyText(9331, "Station"), "Cela coute 12, vite !");
  EXPECT_EQ(Command("AddSubject", "Relais 9332 0"), "1");
  EXPECT_EQ(Command("AddSubjectRetort", "Relais Technicien 9331"), "1");
  EXPECT_EQ(Command("PlaySubject", "Relais"), "1");
  EXPECT_EQ(Command("ContinueRetort"), "1");
  const std::string plain = "Cela coute 12, vite !";
  const std::string shown = Subtitle()->GetText();
  // Garbling replaces characters one for one, so both strings can be compared by position. The
  // digits of the price are garbled like the letters. The test accepts any sign of the set at each
  // place, not one fixed result.
  ASSERT_EQ(shown.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == ' ' || plain[i] == ',' || plain[i] == '!')
      EXPECT_EQ(shown[i], plain[i]) << i;
    else
      EXPECT_NE(std::string_view("&~#@$%\xB0*").find(shown[i]), std::string_view::npos) << i;
  }
  ASSERT_TRUE(CScriptFunction::SetGlobalFloat("bAvatarAstral", 1));
  EXPECT_EQ(hud->BuildReplyText(9331, "Technicien"), plain);
}

// ---- lists ----

TEST_F(HudDialogTest, ChoicesListTheIdsUpToTheFirstMissingOneAndKeepTheTextWithoutAny) {
  Start();
  AddStrings({{5, "Oui", ""}, {7, "Non", ""}, {8, "Peut-etre", ""}});
  // The four ids are read up to the first -1: 5, -1, 7, 8 gives one line and 7, 8, -1, 5 gives
  // two. A list that starts with -1 still succeeds but leaves the former two lines in place.
  ASSERT_TRUE(hud->ShowDialogChoices("Player", 0, 5, -1, 7, 8, nullptr, nullptr));
  EXPECT_TRUE(hud->IsQcm());
  EXPECT_TRUE(hud->IsChoicesShown());
  EXPECT_TRUE(hud->IsCursorShown());
  EXPECT_TRUE(hud->GetDialogueArea(2)->m_active);
  ASSERT_EQ(Links()->GetLinks().size(), 1u);
  EXPECT_EQ(Links()->GetLinks()[0].card, 5);
  ASSERT_TRUE(hud->ShowDialogChoices("Player", 0, 7, 8, -1, 5, nullptr, nullptr));
  ASSERT_EQ(Links()->GetLinks().size(), 2u);
  ASSERT_TRUE(hud->ShowDialogChoices("Player", 0, -1, 5, 7, 8, nullptr, nullptr));
  EXPECT_EQ(Links()->GetLinks().size(), 2u);  // kept
  hud->EndDialog();
  EXPECT_FALSE(hud->IsQcm());
  EXPECT_FALSE(hud->IsChoicesShown());
  EXPECT_FALSE(hud->GetDialogueArea(2)->m_active);
}

// The lines of a choice, put away by the reply to it and the dialogue's end, take no more clicks:
// a click where one was goes to the scene's zone beneath it.
TEST_F(HudDialogTest, ChoicesPutAwayLeaveTheClickToTheZoneBeneathThem) {
  // Same scene script with a handler added that logs clicks on zones. It tests clic against 0
  // explicitly because 0 counts as true in Lua. It has to be written before StartInScene loads the
  // scene.
  PutLooseFile("Scp\\Lanterne.scp",
               std::string(kSceneScript) +
                   "function LANTERNE.ZoneClicNotify(zone, over, clic)\n"
                   "  if clic and clic ~= 0 then Log(\"Zone \" .. zone .. \" clic\\n\") end\n"
                   "  return 0\n"
                   "end\n");
  InputState.mouseX = 320;  // the panorama's view stays still with the mouse in the middle
  InputState.mouseY = 240;
  StartInScene();
  // The first text is long so that its rows are wide enough to pass under x = 320, where the zone
  // lies.
  AddStrings(
      {{5, "Oui, envoyez-la tout de suite vers la corne de brume du phare", ""}, {7, "Bien.", ""}});
  ASSERT_TRUE(hud->ShowDialogChoices("Player", 0, 5, -1, -1, -1, nullptr, nullptr));
  // A point of the line (one record of it per row) over the foghorn's zone, which covers
  // 290..350 x 380..420 on the still view.
  const int left = static_cast<int>(Links()->GetX() * game->GetGameWidth());
  const int top = static_cast<int>(Links()->GetY() * game->GetGameHeight());
  const int x = 320;
  int y = -1;
  // Looks for a row that spans x and lies wholly between 380 and 420, and takes its middle: a row
  // from 384 to 404 on the screen gives y = 394. If no row fits, y stays -1 and the test stops,
  // since the click would prove nothing. The point is worked out now, while the lines are still
  // shown.
  for (const CLinkTextItem::Link& row : Links()->GetLinks())
    if (left + row.left < x && x < left + row.right && top + row.top >= 380 &&
        top + row.bottom <= 420)
      y = top + (row.top + row.bottom) / 2;
  ASSERT_NE(y, -1) << "no row of the line over the zone";

  // The reply moves the active area from the choices to the subtitle. EndDialog must then leave
  // area 2 inactive as well, though it is no longer the active one.
  ASSERT_TRUE(hud->PlayDialog("Player", 0, 7, nullptr, game->GetSoundManager()));
  EXPECT_EQ(hud->GetActiveTextArea(), hud->GetDialogueArea(0));
  hud->EndDialog();
  EXPECT_FALSE(hud->GetDialogueArea(2)->m_active);
  InputState.mouseX = x;
  InputState.mouseY = y;
  RunPasses(clock, 2);
  display->SetMouseButton(0, true);
  RunPasses(clock, 1);
  display->SetMouseButton(0, false);
  RunPasses(clock, 2);
  EXPECT_NE(Log().find("Zone Corne clic"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// ---- commands ----

TEST_F(HudDialogTest, EveryDialogueCommandDoesItsWorkAndRefusesItsMalformedForms) {
  StartInScene();
  AddStrings({{9401, "Un", ""}, {9402, "Deux", "vent"}});
  CScriptDialogManager& dialog = GetDialogManager();
  struct Case {
    const char* command;
    const char* arguments;
    const char* result;
  };
  // The rows run in order on one shared state, so each result depends on those above it and a new
  // row can change the ones after it. The lower-case first row shows that the case of a command's
  // name does not matter. A success does not mean that the subject exists: "Absent" takes a reply
  // and "Personne" is played with "1", yet the current subject stays "NoDial".
  const Case cases[] = {
      {"resetsubjects", "", "1"},
      {"AddSubject", "Cache 9401 1", "1"},
      {"AddSubject", "Phare 9401", "0"},
      {"AddSubject", "Phare 9401 2", "1"},
      {"AddSubject", "Phare 9402 1", "1"},
      {"AddSpeaker", "Gardien 1 2", "0"},
      {"AddSpeaker", "Gardien 10 20 30", "1"},
      {"AddSubjectRetort", "Phare Gardien", "0"},
      {"AddSubjectRetort", "Phare Gardien 9402", "1"},
      {"AddSubjectRetort", "Absent Gardien 9402", "1"},
      {"SetDialogFlag", "Cache 2", "0"},
      {"SetDialogFlag", "Cache 6 1", "1"},
      {"GetDialogFlag", "Cache", "0"},
      {"GetDialogFlag", "Cache 4", "1"},
      {"GetDialogFlag", "Cache 1", "1"},
      {"GetDialogFlag", "Phare 1", "0"},
      {"GetDialogFlag", "Personne 1", "0"},
      {"CurrentRetort", "", "-1"},
      {"CurrentSubject", "", "NoDial"},
      {"CurrentSpeaker", "", "NoDial"},
      {"PlaySubjectId", "x", "0"},
      {"PlaySubjectId", "9401", "1"},  // "Cache" is hidden: the first "Phare" plays
      {"CurrentSubject", "", "Phare"},
      {"CurrentSpeaker", "", "Gardien"},
      {"WhoHasToTalk", "", "Gardien"},
      {"CurrentRetort", "", "9402"},
      {"EndCurrentRetort", "9402", "0"},  // waiting, not yet running
      {"ContinueRetort", "", "1"},
      {"WhoHasToTalk", "", "Running"},
      {"EndCurrentRetort", "", "0"},
      {"EndCurrentRetort", "9402", "1"},
      {"WhoHasToTalk", "", "SubjectEnd"},
      {"LastSpeaker", "", "Gardien"},
      {"EndSubject", "", "1"},
      {"LastSpeaker", "", "NoDial"},
      {"PlaySubject", "", "0"},
      {"PlaySubject", "Personne", "1"},
      {"CurrentSubject", "", "NoDial"},
      {"WhoHasToTalk", "", "NoDial"},
      {"CloseSubjects", "", "(none)"},
      {"NoSuchCommand", "", "(none)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Command(c.command, c.arguments), c.result) << c.command << " " << c.arguments;
  // Two subjects may share a name: the list is Cache, Phare and Phare, and the refused "Phare
  // 9401" added nothing. Cache was added with 1, and "6 1" then turned on the bits of 6, so its
  // flags are 1 + 6 = 7.
  ASSERT_EQ(dialog.Subjects().size(), 3u);
  EXPECT_EQ(dialog.Subjects()[0].flags, 7);
  EXPECT_EQ(dialog.Subjects()[1].flags, 0);            // only the flag number 1 sets bit 0
  EXPECT_EQ(dialog.Subjects()[1].retorts.size(), 1u);  // the first subject of the name
  EXPECT_TRUE(dialog.Subjects()[2].retorts.empty());
  // Playing an unknown name is still recorded as played and still sends StartSubject to the scene.
  EXPECT_TRUE(dialog.WasPlayed("Personne"));
  EXPECT_TRUE(InOrder(Log(), {"Scene Phare StartSubject 0", "Scene Phare EndRetort 9402",
                              "Scene Personne StartSubject 0"}))
      << Log();

  // The proposing flag follows ProposeSubjects and CloseSubjects.
  EXPECT_EQ(Command("ProposeSubjects"), "1");
  EXPECT_TRUE(dialog.IsProposing());
  EXPECT_TRUE(hud->IsQcm());
  EXPECT_EQ(Command("CloseSubjects"), "(none)");
  EXPECT_FALSE(dialog.IsProposing());
  EXPECT_FALSE(hud->IsQcm());
}

// ---- the sample game ----

// The radio room played by clicks through the memory display, as a player would: the set, the
// subjects, each voice skipped by a click, the answer. The scene's script logs the subjects and
// replies in order.
class RadioRoomTest : public HudDialogTest {
 protected:
  // Clicks at each point in turn and runs the frames after each.
  void PlayClicks(const std::vector<std::pair<int, int>>& points) {
    // The points are all worked out before the first click. A LinkPoint in the list therefore
    // refers to the lines shown when the call is made, and lines that appear only after a click
    // need a call of their own.
    for (const auto& [x, y] : points) {
      InputState.mouseX = x;
      InputState.mouseY = y;
      RunPasses(clock, 2);
      display->SetMouseButton(0, true);
      RunPasses(clock, 1);
      display->SetMouseButton(0, false);
      RunPasses(clock, 3);
    }
  }
  // The middle of a line of the multiple-choice area on the screen.
  std::pair<int, int> LinkPoint(size_t index) {
    CLinkTextItem* links = Links();
    // An ASSERT cannot be used in a function that returns a value, so a missing line gives a point
    // off the screen and the checks after the click show the failure.
    if (!links || index >= links->GetLinks().size()) return {-1, -1};
    const CLinkTextItem::Link& link = links->GetLinks()[index];
    return {static_cast<int>(links->GetX() * game->GetGameWidth()) + (link.left + link.right) / 2,
            static_cast<int>(links->GetY() * game->GetGameHeight()) + (link.top + link.bottom) / 2 -
                links->GetScrollOffset()};
  }
  // The cards of the lines the multiple-choice area shows.
  std::vector<int> Cards() {
    std::vector<int> cards;
    // An area that is put away counts as showing nothing, whatever its item still holds.
    if (hud->GetDialogueArea(2)->m_active && Links())
      for (const CLinkTextItem::Link& link : Links()->GetLinks()) cards.push_back(link.card);
    return cards;
  }
};

TEST_F(RadioRoomTest, TheCoastStationsConversationRunsToItsEndByClicks) {
  Start();
  LeaveTheMainMenu(clock);
  RunPasses(clock, 3);
  // Goes straight to the radio scene through the script, as no click path from the start scene is
  // needed here. DoString returns 0 when the script ran without error, and the passes after it let
  // the change of scene take place.
  ASSERT_EQ(
      game->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Radio\", \"\")"), 0);
  RunPasses(clock, 3);
  ASSERT_STREQ(game->GetCurSceneName(), "Radio");

  PlayClicks({{320, 250}});  // the radio set
  ASSERT_EQ(Cards(), (std::vector<int>{5001, 5002})) << Log();
  // The first subject, then a click for each of its three replies.
  PlayClicks({LinkPoint(0)});
  // The reply already has its voice without a ContinueRetort from the test: in this scene the
  // game's own scripts carry the dialogue on.
  EXPECT_EQ(Command("CurrentRetort"), "5011");
  EXPECT_EQ(VoiceFile(game->GetSoundManager(), 5011), "OGG\\Radio_Gardien1.ogg");
  const std::pair<int, int> middle{100, 120};  // away from the set
  // The two clicks end 5011 and 5012, which leaves 5013 speaking. The third click, below, ends it
  // and brings the subject list back without the subject already played.
  PlayClicks({middle, middle});
  EXPECT_EQ(VoiceFile(game->GetSoundManager(), 5013), "wav\\Blabla.wav");
  PlayClicks({middle});
  ASSERT_EQ(Cards(), (std::vector<int>{5002})) << Log();  // the one left
  // The first point starts the remaining subject and the next two end 5021 and 5022. Question 5031
  // follows by itself, and one more click skips it to reach its answers.
  PlayClicks({LinkPoint(0), middle, middle});
  // The station's question, skipped, then its two answers.
  PlayClicks({middle});
  ASSERT_EQ(Cards(), (std::vector<int>{5032, 5033})) << Log();
  PlayClicks({LinkPoint(0), middle});
  EXPECT_FALSE(hud->IsReplyPlaying());
  EXPECT_TRUE(hud->IsCursorShown());

  EXPECT_TRUE(
      InOrder(Log(), {"Radio : appel de la station", "Radio : sujet Lumiere",
                      "Radio : Player dit 5011", "Radio : fin de 5011", "Radio : Station dit 5012",
                      "Radio : fin de 5012", "Radio : Technicien dit 5013", "Radio : fin de 5013",
                      "Radio : sujet Bateau", "Radio : Player dit 5021", "Radio : fin de 5021",
                      "Radio : Station dit 5022", "Radio : fin de 5022", "Radio : question 5031",
                      "Radio : choix 5032", "Radio : fin de la conversation"}))
      << Log();
  // The many clicks that skip voices must not start the call again, so its line may appear only
  // once.
  EXPECT_EQ(Count(Log(), "Radio : appel de la station"), 1u) << Log();
  {
    // The recorder is there to take the exit code when the quit is handled in the next pass. The
    // block ends its life before the engine is destroyed.
    coretest::CExitRecorder exit;
    game->Quit();
    RunPasses(clock, 1);
    EXPECT_EQ(exit.code(), 0);
  }
  // Destroyed here and not left to TearDown, so that the search for errors in the log also covers
  // the shutdown.
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
