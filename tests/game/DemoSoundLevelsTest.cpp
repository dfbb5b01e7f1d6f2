// The sample game's loudest moments played headless by recorded input and heard in the mixed
// output of the stepped audio device: the quay with the music and the sea, the foghorn's tones
// over the music, the radio's voices over the music and the comic strip's voice-over. None of
// them may reach full scale, and a voice must stand out over the music behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/save/InputRecorder.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/screens/EducateurHarmoniqueScreen.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/LayoutCell.h"
#include "ui/items/LinkTextItem.h"

namespace {

using namespace Vorngen;
using demotest::Point;

constexpr Point kMiddle{320, 240};  // where a panorama's view stays still
constexpr int kSequences = 12;

// A listener follows a line without effort when it stands at least 10 dB over the music
// behind it, as broadcast mixes keep speech over their music bed; a few dB less and the words
// blur into the tune.
constexpr double kVoiceOverMusicDb = 10.0;

class DemoSoundLevels : public demotest::SoundDemoTest {
 protected:
  void SetUp() override {
    SoundDemoTest::SetUp();
    for (int i = 0; i < kSequences; ++i)
      demotest::DemoRecording::Declare(root, "Son" + std::to_string(i) + ".rec");
  }

  // Starts the game past its main menu in that scene, once the scene answers the mouse.
  void StartIn(const char* scene) {
    ASSERT_TRUE(CreateEngine(exe));
    InputState.mouseX = kMiddle.x, InputState.mouseY = kMiddle.y;
    ASSERT_NO_FATAL_FAILURE(LeaveTheMainMenu(clock));
    CCore* core = CCore::GetInstance();
    const std::string code =
        std::string("SetStateLevel(\"Demo\", \"Phare\", \"") + scene + "\", \"\")";
    if (std::string(core->GetCurSceneName()) != scene) {  // the lamp room stands behind the menu
      ASSERT_EQ(core->GetScriptManager().DoString(code.c_str()), 0);
    }
    const auto shown = [&] {
      const char* name = core->GetCurSceneName();
      return name && std::string(name) == scene && !core->IsTransitionRunning();
    };
    for (int i = 0; i < 300 && !shown(); ++i) Pass();
    ASSERT_TRUE(shown()) << scene;
    Pass(5);
  }

  // Clicks each point in turn, `gap` ms apart, from the centre of the screen; passes until the
  // sequence is over.
  void Clicks(const std::vector<Point>& points, uint32_t gap = 300) {
    ASSERT_LT(m_next, kSequences);
    demotest::DemoRecording recording(InputState.mouseX, InputState.mouseY);
    recording.Clicks(points, 100, gap, 100);
    const std::string name = "Son" + std::to_string(m_next++) + ".rec";
    recording.Write(dir, name);
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(demotest::DemoRecording::Play(name), 0);
    for (int pass = 0; pass < 1000 && core->GetInputRecorder()->IsPlaying(); ++pass) Pass();
    EXPECT_FALSE(core->GetInputRecorder()->IsPlaying());
  }

  // Passes while one of the voices speaks, waiting at most 100 passes for one to start; the
  // passes it spoke in, less the first and last two (its onset and its tail).
  std::pair<size_t, size_t> WhileAVoiceSpeaks(const std::vector<const char*>& voices) {
    const char* voice = nullptr;
    for (int i = 0; i < 100 && !(voice = Speaking(voices)); ++i) Pass();
    const size_t from = mixed.size();
    for (int i = 0; i < 500 && voice && Speaks(voice); ++i) Pass();
    return {from + 2, mixed.size() > from + 4 ? mixed.size() - 2 : from + 2};
  }
  // A voice is the sound named by its text id.
  static bool Speaks(const char* voice) {
    CMainInterface* hud = CMainInterface::Get();
    CSoundManagerEx* sounds = hud ? hud->GetDialogueSounds() : nullptr;
    return sounds && sounds->HasSound(voice) && sounds->IsSndPlaying(voice);
  }
  static const char* Speaking(const std::vector<const char*>& voices) {
    for (const char* voice : voices)
      if (Speaks(voice)) return voice;
    return nullptr;
  }

  // The voice's own level over the music's: the powers of uncorrelated sounds add, so the
  // voice's is that of the passes it spoke in less the music's.
  double VoiceOverMusic(std::pair<size_t, size_t> voice, double music) const {
    const double mix = Level(voice.first, voice.second);
    return 10 * std::log10(std::pow(10, mix / 10) - std::pow(10, music / 10)) - music;
  }

  int m_next = 0;
};

TEST_F(DemoSoundLevels, TheQuayWithTheMusicAndTheSeaLeavesHeadroom) {
  ASSERT_NO_FATAL_FAILURE(StartIn("Quai"));
  const size_t from = mixed.size();
  Pass(25 * 16);  // the tune twice over
  const double level = Level(from, mixed.size());
  EXPECT_GT(level, -40.0) << "the quay is heard";
  ExpectNoClippedSample(from);
}

TEST_F(DemoSoundLevels, TheFoghornsTonesOverTheMusicLeaveHeadroom) {
  ASSERT_NO_FATAL_FAILURE(StartIn("Lanterne"));
  const size_t from = mixed.size();
  ASSERT_NO_FATAL_FAILURE(Clicks({{320, 400}}));  // the foghorn's zone
  for (int i = 0; i < 50 && Puzzle() != "EducateurHarmonique"; ++i) Pass();
  ASSERT_EQ(Puzzle(), "EducateurHarmonique");
  Pass(5);
  auto* educator =
      dynamic_cast<CEducateurHarmoniqueInterface*>(CCore::GetInstance()->GetCurInterface());
  ASSERT_NE(educator, nullptr);
  const auto centre = [](const CLayoutCell& cell) {
    return Point{static_cast<int>((cell.m_x + cell.m_width / 2) * 640),
                 static_cast<int>((cell.m_y + cell.m_height / 2) * 480)};
  };
  // Every moon with its sign, each click a tone.
  std::vector<Point> clicks;
  for (int k = 0; k < 16; ++k) {
    clicks.push_back(centre(*educator->GetLunarCell(k)));
    clicks.push_back(centre(*educator->GetIdeogramCell(educator->GetPairing(k))));
  }
  ASSERT_NO_FATAL_FAILURE(Clicks(clicks));
  Pass(25);
  ExpectNoClippedSample(from);
}

TEST_F(DemoSoundLevels, TheRadiosVoicesStandOutOverTheMusic) {
  ASSERT_NO_FATAL_FAILURE(StartIn("Radio"));
  const size_t from = mixed.size();
  const auto line = demotest::DialogueLine;
  ASSERT_NO_FATAL_FAILURE(Clicks({{320, 250}}));  // the radio set calls the station
  Pass(50);
  // What is heard under the voices, the music given way and the wind, while the subjects wait
  // for the player: the whole tune.
  const size_t quiet = mixed.size();
  Pass(25 * 8);
  const double music = Level(quiet, mixed.size());
  // Each line played to its end; the subjects, then the answer, chosen as they are offered.
  const std::vector<const char*> voices = {"5011", "5012", "5013", "5021", "5022", "5031", "5035"};
  int lines = 0;
  for (int step = 0; step < 16 && Log().find("Radio : fin de la conversation") == std::string::npos;
       ++step) {
    const auto spoken = WhileAVoiceSpeaks(voices);
    if (spoken.second > spoken.first + 5) {
      const double over = VoiceOverMusic(spoken, music);
      EXPECT_GE(over, kVoiceOverMusicDb)
          << "line " << lines << " at " << Level(spoken.first, spoken.second)
          << " dBFS over music at " << music << " dBFS";
      ++lines;
      continue;
    }
    const Point choice = line(0);
    ASSERT_GE(choice.x, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(Clicks({choice}));
  }
  // The keeper's lines start under the click that chose them and end with it; three of the
  // station's lines and its technician's babble play whole.
  EXPECT_GE(lines, 4) << Log();
  Pass(50);
  ExpectNoClippedSample(from);
  EXPECT_NE(Log().find("Radio : fin de la conversation"), std::string::npos) << Log();
}

TEST_F(DemoSoundLevels, TheComicStripsVoiceOverStandsOutOverItsMusic) {
  ASSERT_NO_FATAL_FAILURE(StartIn("Salle"));
  const size_t from = mixed.size();
  ASSERT_NO_FATAL_FAILURE(Clicks({{325, 145}}));  // the comic strip on the wall
  // The two timed panels over the strip's track, the music given way and the wind.
  Pass(25 * 2);
  const size_t tune = mixed.size();
  Pass(25 * 5);
  const double music = Level(tune, mixed.size());
  Pass(25 * 3);
  ASSERT_NO_FATAL_FAILURE(Clicks({kMiddle}));  // the panel that waits
  const auto spoken = WhileAVoiceSpeaks({"9103"});
  const double over = VoiceOverMusic(spoken, music);
  EXPECT_GT(spoken.second, spoken.first + 10) << "the voice-over is heard";
  EXPECT_GE(over, kVoiceOverMusicDb)
      << Level(spoken.first, spoken.second) << " dBFS over music at " << music << " dBFS";
  Pass(25 * 5);
  ExpectNoClippedSample(from);
}

}  // namespace
