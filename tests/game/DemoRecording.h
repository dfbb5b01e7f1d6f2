// The demo tests' pieces: a sequence of the input recorder, mouse records that move by the
// difference from the last position, each at its time from the sequence's start, then the end
// record, saved as a .rec file of the root's script folder and played by the script command; the
// fixture that runs the sample game in passes of a 25 Hz frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "core/save/InputRecorder.h"
#include "engine/Core.h"
#include "game/DrawnRects.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/screens/MsgBoxScreen.h"
#include "platform/Task.h"
#include "script/ScriptManager.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "support/TempDir.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"

namespace demotest {

// A point of the 640 x 480 game screen.
struct Point {
  int x, y;
};

// The game screen the recordings play on: their points, given on the 640 x 480 screen, land on
// it scaled (rounded to the nearest pixel).
struct PlayedScreen {
  static inline int width = 640, height = 480;
  static int X(int x) { return (x * width + 320) / 640; }
  static int Y(int y) { return (y * height + 240) / 480; }
  // A pixel of the played screen as a point of the 640 x 480 one.
  static Point Of(int x, int y) { return {(x * 640 + width / 2) / width, (y * 480 + height / 2) / height}; }
};

// The middle of line `index` of the HUD's multiple-choice area as it stands scrolled, (-1, -1)
// when the area shows no such line.
inline Point DialogueLine(size_t index) {
  using namespace Vorngen;
  auto* links = dynamic_cast<CLinkTextItem*>(CMainInterface::Get()->GetDialogueArea(2)->GetItem());
  if (!links || index >= links->GetLinks().size()) return {-1, -1};
  const CLinkTextItem::Link& link = links->GetLinks()[index];
  const Point middle = PlayedScreen::Of((link.left + link.right) / 2,
                                        (link.top + link.bottom) / 2 - links->GetScrollOffset());
  return {static_cast<int>(links->GetX() * 640) + middle.x,
          static_cast<int>(links->GetY() * 480) + middle.y};
}

class DemoRecording {
 public:
  // The mouse starts at (x, y).
  explicit DemoRecording(int x = 0, int y = 0)
      : m_x(PlayedScreen::X(x)), m_y(PlayedScreen::Y(y)) {}

  // The mouse at (x, y) at that time, with those buttons down (1 the left one, 2 the right one).
  void Move(int x, int y, uint32_t time, int buttons = 0) {
    x = PlayedScreen::X(x);
    y = PlayedScreen::Y(y);
    m_records.push_back(
        {Vorngen::kInputRecordMouse, static_cast<uint8_t>(buttons), x - m_x, y - m_y, time});
    m_x = x;
    m_y = y;
  }
  // A move to (x, y) at that time, the buttons pressed `hold` ms later and released `hold` ms
  // after the press.
  void Click(int x, int y, uint32_t time, uint32_t hold, int buttons = 1) {
    Move(x, y, time);
    Move(x, y, time + hold, buttons);
    Move(x, y, time + 2 * hold);
  }
  // A click at each point in turn, `gap` ms apart from `start`, each held `hold` ms after the move
  // and as long again; then the end, `hold` ms after the last release.
  void Clicks(const std::vector<Point>& points, uint32_t start, uint32_t gap, uint32_t hold) {
    uint32_t t = start;
    for (const Point& p : points) {
      Click(p.x, p.y, t, hold);
      t += gap;
    }
    End(t - gap + 3 * hold);
  }
  // The key of that engine number pressed or released at that time.
  void Key(uint8_t key, bool down, uint32_t time) {
    m_records.push_back({Vorngen::kInputRecordKey, key, down ? 1 : 0, 0, time});
  }
  void End(uint32_t time) { m_records.push_back({Vorngen::kInputRecordEnd, 0, 0, 0, time}); }

  // The records as the recorder's file holds them.
  std::string Bytes() const {
    std::string bytes;
    for (const Vorngen::InputRecord& record : m_records) {
      uint8_t out[Vorngen::kInputRecordBytes];
      Vorngen::CInputRecorder::EncodeRecord(record, out);
      bytes.append(reinterpret_cast<const char*>(out), sizeof out);
    }
    return bytes;
  }
  // Saves the records as "Scp\<file>" of the data root below the test's folder; the root's
  // install list declares the file (see Declare).
  void Write(const testsupport::TempDir& dir, const std::string& file) const {
    dir.Write("datas/CMN/CMN/Scp/" + file, Bytes());
  }

  // Adds "Scp\<file>" to the install list of the root, before the engine reads it.
  static void Declare(const std::string& root, const std::string& file) {
    std::ofstream(root + "CMN/CMN/INS/Install.ins", std::ios::app)
        << "AddFile(\"Scp\\" << file << "\",255,0)\n";
  }
  // Starts playing "Scp\<file>" as a script does; the script run's result (0: started).
  static int Play(const std::string& file) {
    const std::string code = "PlaySequence(\"Scp\\\\" + file + "\")";
    return Vorngen::CCore::GetInstance()->GetScriptManager().DoString(code.c_str());
  }

 private:
  std::vector<Vorngen::InputRecord> m_records;
  int m_x, m_y;
};

// The engine's config written with the log on before the test starts the engine, which is
// destroyed after it; scheduler passes 40 ms apart.
class DemoTest : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    std::map<std::string, std::string> options = {{"LOG", "1"}};
    // Another screen as ./play starts the game: its resolution, in 32 bits.
    if (demoScreen.width != 640) {
      options["bScreenResolution"] = demoScreen.width == 800 ? "1" : demoScreen.width == 1024 ? "2" : "3";
      options["bUse32BitsScreen"] = "1";
    }
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
    PlayedScreen::width = demoScreen.width;
    PlayedScreen::height = demoScreen.height;
  }
  void TearDown() override {
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    PlayedScreen::width = 640;
    PlayedScreen::height = 480;
    HeadlessEngineTest::TearDown();
  }
  void Pass(int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(40);
      RunTaskPass();
    }
  }
  static std::string Puzzle() {
    Vorngen::CScriptedObject* module = Vorngen::CCore::GetInstance()->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }

  // Whether the frame shows the cell: the pixels of the rectangle differ between a frame with the
  // cell drawn and one without it.
  bool Shows(Vorngen::CLayoutCell& cell, const drawn::Rect& where) {
    cell.SetActive(false);
    Pass();
    const std::vector<uint32_t> without = drawn::Grab(where);
    cell.SetActive(true);
    Pass();
    return !without.empty() && drawn::Grab(where) != without;
  }
  // The message box screen, current, shows its picture inside the screen, the message and the
  // buttons with those captions (an empty caption for a button that is not there) inside it, each
  // button's picture inside the cell that takes its clicks and its caption on it.
  void ExpectMessageBoxShows(const std::string& message, const std::string& yes,
                             const std::string& no) {
    using namespace Vorngen;
    using drawn::Drawn, drawn::Place, drawn::Rect;
    auto* box = dynamic_cast<CMsgBoxInterface*>(CCore::GetInstance()->GetCurInterface());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetPopupCell(), nullptr);
    auto* picture = dynamic_cast<CSprItem*>(box->GetPopupCell()->GetItem());
    ASSERT_NE(picture, nullptr);
    const Rect popup = Drawn(*picture);
    EXPECT_TRUE(popup.Inside(drawn::kScreen)) << popup;
    ASSERT_NE(box->GetTextCell(), nullptr);
    auto* text = dynamic_cast<CTxtItem*>(box->GetTextCell()->GetItem());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->GetText()), message);
    EXPECT_TRUE(Place(*text).Inside(popup)) << Place(*text) << " in " << popup;
    EXPECT_TRUE(Shows(*box->GetTextCell(), Place(*text))) << message;
    const struct {
      CLayoutCell* cell;
      const std::string& caption;
    } buttons[] = {{box->GetFirstButtonCell(), yes}, {box->GetThirdButtonCell(), no}};
    for (const auto& b : buttons) {
      EXPECT_EQ(b.cell != nullptr, !b.caption.empty()) << b.caption;
      auto* button = b.cell ? dynamic_cast<CButtonItem2*>(b.cell->GetItem()) : nullptr;
      if (!button) continue;
      ASSERT_NE(button->GetSprite(), nullptr) << b.caption;
      ASSERT_NE(button->GetText(), nullptr) << b.caption;
      const Rect shown = Drawn(*button->GetSprite()), caption = Place(*button->GetText());
      EXPECT_EQ(std::string(button->GetText()->GetText()), b.caption);
      EXPECT_TRUE(shown.Inside(Place(*b.cell))) << b.caption << shown << " in " << Place(*b.cell);
      EXPECT_TRUE(shown.Inside(popup)) << b.caption << shown << " in " << popup;
      EXPECT_TRUE(caption.Inside(shown)) << b.caption << caption << " in " << shown;
      EXPECT_TRUE(Shows(*b.cell, shown)) << b.caption;
    }
  }

  testsupport::FakeClock clock;
};

// What one pass mixed: the sum of its samples' squares and how many stood at full scale.
struct MixedPass {
  double power = 0;
  int clipped = 0;
  int peak = 0;
};

// A demo test whose passes each mix that frame's sound on the stepped audio device; what each
// pass mixed is kept in `mixed`, one entry a pass (25 a second).
class SoundDemoTest : public DemoTest {
 protected:
  static constexpr int kRate = 48000;
  static constexpr int kPassFrames = kRate / 25;

  void Pass(int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(40);
      MixedPass pass;
      for (int16_t sample : audio.Step(kPassFrames)) {
        pass.power += double(sample) * sample;
        pass.clipped += sample >= 32767 || sample <= -32767;
        pass.peak = std::max(pass.peak, std::abs(int(sample)));
      }
      mixed.push_back(pass);
      RunTaskPass();
    }
  }
  // The RMS level of the passes [from, to) in dB of full scale.
  double Level(size_t from, size_t to) const {
    double power = 0;
    for (size_t i = from; i < to && i < mixed.size(); ++i) power += mixed[i].power;
    const double samples = 2.0 * kPassFrames * double(to > from ? to - from : 1);
    return 10 * std::log10(power / samples / (32768.0 * 32768.0) + 1e-12);
  }
  // No sample of the passes [from, to) (all of them by default) at full scale; the seconds
  // of the capture that hold one are listed.
  void ExpectNoClippedSample(size_t from = 0, size_t to = SIZE_MAX) const {
    int clipped = 0;
    std::string seconds;
    size_t second = SIZE_MAX;
    for (size_t i = from; i < to && i < mixed.size(); ++i) {
      if (mixed[i].clipped && i / 25 != second) seconds += " " + std::to_string(second = i / 25);
      clipped += mixed[i].clipped;
    }
    EXPECT_EQ(clipped, 0) << "samples at full scale in the seconds" << seconds;
  }

  testsupport::SteppedAudio audio{kRate};
  std::vector<MixedPass> mixed;
};

// Runs body in a child process, a game of its own that ends with it: nothing it did stays in
// this process but what it wrote to files. Fails, with the child's stderr, when a check of
// body failed or the child did not end well.
inline ::testing::AssertionResult InAProcessOfItsOwn(const std::function<void()>& body) {
  testsupport::ChildProcess child([&body] {
    body();
    if (Vorngen::CCore::PeekInstance()) Vorngen::DestroyEngine();
    std::fflush(nullptr);  // the checks' reports
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  });
  const int status = child.Wait(600000);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the child process ended with status " << status << ":\n"
                                       << child.Errors();
}

}  // namespace demotest
