// The comic-strip player opened in the game: the strip's script filling the module through the
// game commands, the panels' timing, the click that keeps the sound track in step, the fade, the
// voice-over that holds the end, and the HUD kept or hidden by the sprite's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/SpriteWriter.h"
#include "authoring/StringFileWriter.h"
#include "authoring/WavWriter.h"
#include "core/files/StringManager.h"
#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/screens/ComicsScreen.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundSystem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace {

using namespace Vorngen;

constexpr uint32_t kRate = 22050;  // the track: mono, 16 bits
constexpr const char* kTrack = "Snd\\bd_piste.wav";
constexpr const char* kStrip = "Scp\\Bd\\Essai.scp";

class ComicsScreen : public screentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    AddScript("Scp\\Interface\\Comics.scp", "COMICS", "Log(\"BD : module initialise\\n\")");
    AddScript("Scp\\Interface\\ComicsInterface.scp", "COMICSINTERFACE", "",
              "function COMICSINTERFACE.ActionNotify(name, event, data, value) "
              "Log(\"BD : \" .. event .. \" \" .. name .. \"\\n\") end\n");
    AddSprite("Spr\\bd_essai.spr", 3);
    AddSprite("Spr\\BD\\BDI_intro.SPR", 1);
    authoring::WavFixture wav;
    wav.samplesPerSec = kRate;
    wav.pcm = authoring::SineS16(kRate, 1, kRate * 10, 330.0, 0.2);
    AddFile(kTrack, authoring::BuildWav(wav));
    authoring::WavFixture babble;
    babble.pcm = authoring::SineS16(22050, 1, 22050, 200.0, 0.2);
    AddFile("wav\\Blabla.wav", authoring::BuildWav(babble));
    // Three panels of their own colours around the screen's centre.
    authoring::SprFixture panels;
    for (const auto& [color, dx, dy] : kPanels)
      panels.frames.push_back({{20, 20, std::vector<uint32_t>(400, color)}, dx, dy});
    AddFile("Spr\\bd_cases.spr", authoring::BuildSpr(panels));
  }
  struct Panel {
    uint32_t color;
    int dx, dy;
  };
  static constexpr Panel kPanels[3] = {
      {0xFFFF0000u, -100, -50}, {0xFF00FF00u, 20, -50}, {0xFF0000FFu, -100, 30}};
  // The strip's script: the sprite and the track, then the lines given.
  void AddStrip(const std::string& lines, const char* sprite = "Spr\\\\bd_essai.spr") {
    AddFile(kStrip, std::string("SendCommand(\"SetComicsName\", \"") + sprite +
                        "\")\nSendCommand(\"SetComicsSnd\", \"Snd\\\\bd_piste.wav\")\n" + lines);
  }
  // Opens the strip and runs frames until its first panel is up (after a transition running).
  CComicsInterface* OpenStrip(const char* script = kStrip) {
    game->OpenComics(script);
    Pass();
    screen = dynamic_cast<CComicsInterface*>(game->GetCurInterface());
    for (int i = 0; i < 60 && screen && screen->GetCurrentPanel() < 0; ++i) Pass();
    return screen;
  }
  CComicsModule* Module() const { return dynamic_cast<CComicsModule*>(game->GetActiveModule()); }
  // Frames of that many ms.
  void Run(int ms, int step = 100) {
    for (int t = 0; t < ms; t += step) {
      clock.Advance(step);
      RunTaskPass();
    }
  }
  // A press seen by one frame; the button is released at the next.
  void Press() {
    display->SetMouseButton(0, true);
    Run(20, 20);
    display->SetMouseButton(0, false);
  }
  // The track's play position in ms.
  int TrackMs() {
    CSound* sound = screen->GetOwnSoundManager()->GetNameSnd(kTrack);
    uint32_t bytes = 0;
    if (!sound || !SoundLibrary().GetPositionIndex(sound->GetInstanceIndex(), &bytes)) return -1;
    return static_cast<int>(uint64_t{bytes} * 1000 / (2 * kRate));
  }
  void AddVoice(int id) { AddStrings({{id, "La lampe s'est eteinte.", "BLABLA.WAV"}}); }

  CComicsInterface* screen = nullptr;
};

// The strip's commands as the module keeps them; refused, logged, while no strip is created.
TEST_F(ComicsScreen, TheGameCommandsFillTheStripBeingCreated) {
  AddStrip(
      "SendCommand(\"SetComicsFrameTime\", \"0 400\")\n"
      "SendCommand(\"SetComicsFrameTime\", \"1 250\")\n"
      "SendCommand(\"SetComicsFrameText\", \"3 120 Dial\")\n"
      "SendCommand(\"SetComicsColorTxt\", \"300 -5 128\")\n"
      "SendCommand(\"SetComicsClear\", \"0\")\n");
  Start();
  game->OnCommand("SetComicsName", "Spr\\x.spr");  // no strip being created
  EXPECT_NE(Log().find("SetComicsName ) : pas de bande dessinee en cours, refuse"),
            std::string::npos);
  ASSERT_NE(OpenStrip(), nullptr) << Log();
  CComicsModule* comics = Module();
  ASSERT_NE(comics, nullptr);
  EXPECT_EQ(Puzzle(), "Comics");
  EXPECT_EQ(comics->GetScriptName(), kStrip);
  EXPECT_EQ(comics->GetSpriteName(), "Spr\\bd_essai.spr");
  EXPECT_EQ(comics->GetSoundName(), kTrack);
  EXPECT_EQ(comics->GetTextColor().value, 0xFFFFFF80u);
  EXPECT_FALSE(comics->IsClear());
  EXPECT_EQ(comics->GetFrameEndTime(1), 650);
  ASSERT_NE(comics->GetFrameText(3), nullptr);
  EXPECT_EQ(comics->GetFrameText(3)->textId, 120);
  EXPECT_EQ(comics->GetFrameText(3)->mode, kComicsTextDial);
  // The module script's Initialize is not run.
  EXPECT_EQ(Log().find("BD : module initialise"), std::string::npos);

  struct Case {
    const char* command;
    const char* args;
    int panel;
    int textId, mode;  // the panel's text after it
    int duration, end;
  };
  for (const Case& c : {
           Case{"SetComicsFrameText", "4 7 off", 4, 7, kComicsTextOff, -1, -1},
           Case{"SetComicsFrameText", "4 8 OFF", 4, 8, kComicsTextOff, -1, -1},
           Case{"SetComicsFrameText", "5 9 Text", 5, 9, kComicsTextText, -1, -1},
           Case{"SetComicsFrameText", "5 10 bulle", 5, 10, kComicsTextText, -1, -1},
           // a later panel adds its time to the one before, which reads 0 when it has none
           Case{"SetComicsFrameTime", "2 100", 2, -1, -1, 100, 750},
           Case{"SetComicsFrameTime", "7 300", 7, -1, -1, 300, 300},
           Case{"SetComicsFrameTime", "0 50", 0, -1, -1, 50, 50},
           // an end beyond the largest time stays there
           Case{"SetComicsFrameTime", "8 2147483647", 8, -1, -1, INT32_MAX, INT32_MAX},
       }) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    game->OnCommand(c.command, c.args);
    const ComicsFrameText* text = comics->GetFrameText(c.panel);
    if (c.textId >= 0) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->textId, c.textId);
      EXPECT_EQ(text->mode, c.mode);
    }
    EXPECT_EQ(comics->GetFrameTime(c.panel), c.duration);
    EXPECT_EQ(comics->GetFrameEndTime(c.panel), c.end);
  }
  EXPECT_EQ(comics->GetFrameEndTime(6), 0);  // made by panel 7
  for (const char* flag : {"1", "2", "0", "1"}) game->OnCommand("SetComicsClear", flag);
  EXPECT_TRUE(comics->IsClear());
  game->OnCommand("SetComicsColorTxt", "0 256 7");
  EXPECT_EQ(comics->GetTextColor().value, 0xFF00FF07u);
}

// Panels with durations play through by themselves; at the end the screen closes and the
// interface's script hears "ComicsEnd" with the strip's script name.
TEST_F(ComicsScreen, TimedPanelsPlayThroughToComicsEnd) {
  AddStrip(
      "SendCommand(\"SetComicsFrameTime\", \"0 500\")\n"
      "SendCommand(\"SetComicsFrameTime\", \"1 500\")\n"
      "SendCommand(\"SetComicsFrameTime\", \"2 500\")\n");
  Start();
  ASSERT_NE(OpenStrip(), nullptr) << Log();
  EXPECT_FALSE(game->GetInputState().IsActive());
  EXPECT_EQ(screen->GetStrip()->m_frameCount, 3);
  std::vector<int> panels;
  for (int i = 0; i < 20 && Puzzle() == "Comics"; ++i) {
    panels.push_back(screen->GetCurrentPanel());
    Run(100);
  }
  // Each panel stays its 500 ms; the end (panel 3) closes the screen at the next step.
  EXPECT_EQ(panels, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3}));
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(game->GetInputState().IsActive());
  EXPECT_NE(Log().find("BD : ComicsEnd Scp\\Bd\\Essai.scp"), std::string::npos) << Log();
}

// A click leaves the panel at once and moves the track to where that panel ends, so the
// narration follows the panels; a panel without a time waits for a click.
TEST_F(ComicsScreen, AClickSeeksTheTrackToTheEndOfThePanelLeft) {
  AddStrip(
      "SendCommand(\"SetComicsFrameTime\", \"0 3000\")\n"
      "SendCommand(\"SetComicsFrameTime\", \"1 2000\")\n");
  Start();
  ASSERT_NE(OpenStrip(), nullptr) << Log();
  ASSERT_TRUE(screen->GetOwnSoundManager()->IsSndPlaying(kTrack)) << Log();
  struct Case {
    int waitMs;
    int panelAfter;
    int trackMs;  // -1: not moved
  };
  for (const Case& c : {Case{400, 1, 3000}, Case{300, 2, 5000}}) {
    SCOPED_TRACE(c.panelAfter);
    Run(c.waitMs);
    Press();
    EXPECT_EQ(screen->GetCurrentPanel(), c.panelAfter);
    // The track plays on in real time from there.
    EXPECT_NEAR(TrackMs(), c.trackMs, 250);
    Run(20, 20);
  }
  Run(10000, 500);  // panel 2 has no time
  EXPECT_EQ(screen->GetCurrentPanel(), 2);
  EXPECT_EQ(Puzzle(), "Comics");
  Press();
  Run(100);
  EXPECT_EQ(Puzzle(), "");
}

// The fade depends on the time the panel has been up only: at 30 and at 60 frames a second a
// panel shows the same level at the same moments, opaque after two seconds.
TEST_F(ComicsScreen, TheFadeIsTheSameAtThirtyAndSixtyFramesASecond) {
  AddStrip("SendCommand(\"SetComicsFrameTime\", \"0 60000\")\n");
  Start();
  std::vector<std::vector<int>> levels;
  for (int framesPerStep : {1, 2}) {  // 30 and 60 frames a second
    SCOPED_TRACE(framesPerStep);
    ASSERT_NE(OpenStrip(), nullptr) << Log();
    std::vector<int>& seen = levels.emplace_back();
    seen.push_back(screen->GetAlpha());
    const uint64_t frameNs = 2 * 16'666'667ull / framesPerStep;
    for (int step = 0; step < 75; ++step) {
      for (int f = 0; f < framesPerStep; ++f) {
        clock.AdvanceNanoseconds(frameNs);
        RunTaskPass();
      }
      seen.push_back(screen->GetAlpha());
    }
    EXPECT_EQ(seen.back(), 31);
    game->CloseModule();
    Pass(3);
    ASSERT_EQ(Puzzle(), "");
  }
  EXPECT_EQ(levels[0], levels[1]);
  // Half the fade after one second.
  EXPECT_NEAR(levels[0][30], 16, 1);
}

// Every panel up to the current one is drawn at its place, the earlier ones opaque, the current
// one fading in; the later ones are not drawn.
TEST_F(ComicsScreen, ThePanelsStayAtTheirPlacesAndTheCurrentOneFadesIn) {
  AddStrip("SendCommand(\"SetComicsFrameTime\", \"0 2500\")\n", "Spr\\\\bd_cases.spr");
  Start();
  ASSERT_NE(OpenStrip(), nullptr) << Log();
  const int cx = game->GetGameWidth() / 2, cy = game->GetGameHeight() / 2;
  struct Case {
    int runMs;         // more time since the last case
    bool click;        // a click first
    uint32_t seen[3];  // each panel's centre
  };
  for (const Case& c : {
           Case{2100, false, {0xFFFF0000u, 0xFF000000u, 0xFF000000u}},
           Case{0, true, {0xFFFF0000u, 0xFF000000u, 0xFF000000u}},  // panel 1 at level 0
           Case{1000, false, {0xFFFF0000u, 0xFF008000u, 0xFF000000u}},
           Case{1000, false, {0xFFFF0000u, 0xFF00FF00u, 0xFF000000u}},
       }) {
    SCOPED_TRACE(c.runMs);
    if (c.click) Press();
    Run(c.runMs);
    screen->Draw();
    for (int i = 0; i < 3; ++i) {
      const uint32_t want = c.seen[i];
      const int x = cx + kPanels[i].dx + 10, y = cy + kPanels[i].dy + 10;
      // Half a fade is within a level of the half colour.
      EXPECT_TRUE(PixelIs(x, y, want) || (want == 0xFF008000u && (PixelIs(x, y, 0xFF007800u) ||
                                                                  PixelIs(x, y, 0xFF008800u))))
          << "panel " << i;
    }
  }
}

// A text panel shows its text in the strip's colour while subtitles are on, and only until the
// next panel; with subtitles off nothing is shown.
TEST_F(ComicsScreen, ATextPanelShowsItsTextWithSubtitlesOn) {
  AddStrip(
      "SendCommand(\"SetComicsFrameTime\", \"0 1000\")\n"
      "SendCommand(\"SetComicsFrameText\", \"0 23 text\")\n"
      "SendCommand(\"SetComicsColorTxt\", \"255 200 100\")\n");
  Start();
  CMainInterface* hud = CMainInterface::Get();
  for (bool subtitles : {true, false}) {
    SCOPED_TRACE(subtitles);
    hud->SetSubtitles(subtitles);
    ASSERT_NE(OpenStrip(), nullptr) << Log();
    Run(200);
    EXPECT_EQ(screen->GetTextState(), CComicsInterface::kTextShown);
    CLayoutCell* area = hud->GetActiveTextArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area, hud->GetDialogueArea(1));
    EXPECT_EQ(area->m_active, subtitles);
    auto* text = dynamic_cast<CTxtItem*>(area->GetItem());
    ASSERT_NE(text, nullptr);
    if (subtitles) {
      EXPECT_STREQ(text->GetText(), "Ombra, un jeu de d\xE9monstration");  // in code page 1252
    }
    Run(1000);  // the next panel: the text is put away
    EXPECT_EQ(screen->GetTextState(), CComicsInterface::kNoText);
    EXPECT_FALSE(area->m_active);
    game->CloseModule();
    Pass(3);
    ASSERT_EQ(Puzzle(), "");
  }
}

// A voice-over panel holds the end until "EndVoixOff" with its own id; a voice that cannot play
// does not hold it at all.
TEST_F(ComicsScreen, AVoiceOverHoldsTheEndUntilItsEndVoixOff) {
  AddStrip(
      "SendCommand(\"SetComicsFrameTime\", \"0 300\")\n"
      "SendCommand(\"SetComicsFrameTime\", \"1 300\")\n"
      "SendCommand(\"SetComicsFrameTime\", \"2 300\")\n"
      "SendCommand(\"SetComicsFrameText\", \"2 9120 off\")\n");
  AddFile("Scp\\Bd\\Muet.scp",
          "SendCommand(\"SetComicsName\", \"Spr\\\\bd_essai.spr\")\n"
          "SendCommand(\"SetComicsFrameTime\", \"0 300\")\n"
          "SendCommand(\"SetComicsFrameTime\", \"1 300\")\n"
          "SendCommand(\"SetComicsFrameTime\", \"2 300\")\n"
          "SendCommand(\"SetComicsFrameText\", \"2 9999 off\")\n");
  Start();
  AddVoice(9120);
  ASSERT_NE(OpenStrip(), nullptr) << Log();
  Run(1500);
  EXPECT_EQ(screen->GetTextState(), 9120);
  EXPECT_EQ(Puzzle(), "Comics");
  for (const char* other : {"9121", "", "x"}) {
    EXPECT_EQ(Answer(screen->OnCommand("EndVoixOff", other)), "(null)");
    Run(100);
    EXPECT_EQ(Puzzle(), "Comics") << other;
  }
  screen->OnCommand("endvoixoff", "9120");
  Run(200);
  EXPECT_EQ(Puzzle(), "");

  // A voice whose line is unknown never plays: nothing would end it, so it does not wait.
  ASSERT_NE(OpenStrip("Scp\\Bd\\Muet.scp"), nullptr) << Log();
  Run(1500);
  EXPECT_EQ(Puzzle(), "") << Log();
  EXPECT_FALSE(CMainInterface::Get()->IsInteractionLocked());
}

// Only a sprite whose base name begins with "bdi" keeps the HUD's items and uses the first text
// area; any other hides them and uses the second.
TEST_F(ComicsScreen, ABdiSpriteKeepsTheHud) {
  struct Case {
    const char* name;
    bool keeps;
  };
  for (const Case& c : {Case{"Spr\\BD\\BDI_intro.SPR", true}, Case{"bdi.spr", true},
                        Case{"spr/Bdifoo", true}, Case{"Spr\\bd_essai.spr", false},
                        Case{"bdi\\essai.spr", false}, Case{"xbdi.spr", false}, Case{"", false}})
    EXPECT_EQ(CComicsInterface::KeepsHud(c.name), c.keeps) << c.name;

  AddStrip("", "Spr\\\\BD\\\\BDI_intro.SPR");
  AddFile("Scp\\Bd\\Autre.scp", "SendCommand(\"SetComicsName\", \"Spr\\\\bd_essai.spr\")\n");
  Start();
  CMainInterface* hud = CMainInterface::Get();
  CLayoutCell* qi = hud->GetHudCell("QI");
  ASSERT_NE(qi, nullptr);
  hud->DisplayQI(true);
  ASSERT_TRUE(qi->m_active);
  struct Strip {
    const char* script;
    int textArea;
    bool qiShown;
  };
  for (const Strip& s : {Strip{kStrip, 0, true}, Strip{"Scp\\Bd\\Autre.scp", 1, false}}) {
    SCOPED_TRACE(s.script);
    ASSERT_NE(OpenStrip(s.script), nullptr) << Log();
    EXPECT_EQ(hud->GetTextAreaKind(), s.textArea);
    EXPECT_EQ(qi->m_active, s.qiShown);
    game->CloseModule();
    Pass(3);
    EXPECT_EQ(Puzzle(), "");
    EXPECT_TRUE(qi->m_active);  // as it was
  }
}

}  // namespace

namespace {

// A strip whose script or sprite is missing has no panel: the error is logged and the screen
// closes at once with its "ComicsEnd", the game going on.
TEST_F(ComicsScreen, AStripWithoutItsFilesEndsAtOnce) {
  AddStrip("", "Spr\\\\absente.spr");
  Start();
  for (const char* script : {kStrip, "Scp\\Bd\\Absent.scp", ""}) {
    SCOPED_TRACE(script);
    game->OpenComics(script);
    Pass();
    EXPECT_EQ(Puzzle(), "Comics");
    for (int i = 0; i < 60 && Puzzle() == "Comics"; ++i) Pass();  // after the last one's fade
    EXPECT_EQ(Puzzle(), "");
    EXPECT_TRUE(game->GetInputState().IsActive());
    EXPECT_NE(Log().find(std::string("BD : ComicsEnd ") + script + "\n"), std::string::npos)
        << Log();
  }
  EXPECT_NE(Log().find("planches Spr\\absente.spr introuvables"), std::string::npos);
  EXPECT_NE(Log().find("script Scp\\Bd\\Absent.scp introuvable"), std::string::npos);
  EXPECT_NE(Log().find("Erreur( CComicsModule \\ Create ) : pas de script"), std::string::npos);
}

}  // namespace
