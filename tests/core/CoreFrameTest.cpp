// The frame step: the order of its phases, the early end of a frame, the deferred command queue
// and the video commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CoreFakes.h"
#include "core/files/FileManager.h"
#include "core/save/InputRecorder.h"
#include "display/DirectInput.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "support/LogCapture.h"

namespace {

using namespace coretest;
using testsupport::LogCapture;

// Fixture with one recording interface that is both the current and the main one, so "update main"
// in the journal shows when the interface was updated.
class CoreFrame : public CoreTest {
 protected:
  CoreFrame() {
    main = new FakeInterface(core->journal, "main");
    core->SetInterfaces(main, main);
  }
  // n journal entries from the first one equal to `from`.
  Journal Since(const std::string& from, size_t n) const {
    // An entry that is not found gives an empty list, and a count beyond the end is cut: five
    // asked for with three left gives three.
    auto& j = core->journal;
    auto it = std::find(j.begin(), j.end(), from);
    return Journal(it, it + std::min<ptrdiff_t>(n, j.end() - it));
  }
  // A notification whose delivery shows where the notification phase ran.
  void QueueProbe() {
    // Notifications have no phase entry of their own; the delivered probe appears as "notify probe
    // Probe" and stands in for one.
    core->GetScriptManager().QueueActionNotify(-1, "probe", "Probe", nullptr, 0);
  }

  FakeInterface* main;
};

TEST_F(CoreFrame, PhasesRunInOrder) {
  core->tracePhases = true;
  QueueProbe();
  core->RunFrame();
  const Journal expected = {
      "begin",  "video", "mainloop",   "sequence",  "update main", "dispatch", "notify probe Probe",
      "cursor", "fps",   "transition", "onframe 1", "flip",        "endframe"};
  Journal phases;
  // Drops entries that are not phases, such as "interface onframe 1". A listed entry that occurs
  // twice is kept twice and fails the comparison.
  for (const std::string& e : core->journal)
    if (std::find(expected.begin(), expected.end(), e) != expected.end()) phases.push_back(e);
  EXPECT_EQ(phases, expected);
}

TEST_F(CoreFrame, APhaseReturningOneEndsTheFrame) {
  struct Case {
    const char* phase;
    const char* firstSkipped;
  };
  // Each row pairs a phase with the first entry that must no longer appear. For dispatch that is
  // the probe, since notifications are delivered right after it.
  const Case cases[] = {{"video", "mainloop"},    {"mainloop", "sequence"},
                        {"sequence", "dispatch"}, {"dispatch", "notify probe Probe"},
                        {"cursor", "fps"},        {"fps", "transition"},
                        {"transition", "flip"},   {"flip", "endframe"}};
  for (const Case& c : cases) {
    // Entries of the previous case would otherwise be found by the searches below.
    core->journal.clear();
    core->tracePhases = true;
    core->endAt = c.phase;
    QueueProbe();
    core->RunFrame();
    SCOPED_TRACE(c.phase);
    auto& j = core->journal;
    auto at = std::find(j.begin(), j.end(), c.phase);
    ASSERT_NE(at, j.end());
    EXPECT_EQ(std::find(j.begin(), j.end(), c.firstSkipped), j.end());
    if (std::string(c.phase) == "flip") {
      // The sound-and-flip phase only skips the end of the frame.
      EXPECT_EQ(Journal(at - 2, at), (Journal{"onframe 1", "interface onframe 1"}));
      EXPECT_EQ(at + 1, j.end());
    } else {
      // Nothing but the two "not completed" notices may follow the phase that ended the frame.
      EXPECT_EQ(Journal(at + 1, j.end()), (Journal{"onframe 0", "interface onframe 0"}));
    }
  }
}

TEST_F(CoreFrame, HeldQueueRunsNoCommandAndSkipsTheLevelPhases) {
  core->levelNames["a.lvl"] = "A";
  core->LoadLevel("a.lvl");
  core->HoldQueue(true);
  core->tracePhases = true;
  core->RunFrame();
  EXPECT_FALSE(Logged("read a.lvl"));
  // The main loop phase is skipped while dispatch still runs, so the interface goes on being
  // updated with the queue held.
  EXPECT_FALSE(Logged("mainloop"));
  EXPECT_TRUE(Logged("dispatch"));
  // The load is kept, not dropped, and runs in the first frame after the release.
  EXPECT_EQ(core->GetQueuedCommandCount(), 1u);
  core->HoldQueue(false);
  core->RunFrame();
  EXPECT_TRUE(Logged("read a.lvl"));
  EXPECT_EQ(core->GetQueuedCommandCount(), 0u);
}

TEST_F(CoreFrame, CommandsRunInQueueOrderAtTheNextFrame) {
  core->levelNames = {{"a.lvl", "A"}, {"b.lvl", "B"}};
  core->LoadLevel("a.lvl");
  core->LoadLevel("b.lvl");
  core->DestroyLevel("A");
  // Still zero here, as all three commands are only queued.
  EXPECT_EQ(core->GetLevelCount(), 0u);
  core->RunFrame();
  // The destruction finds A because both loads have run before it, and the whole queue is finished
  // before the interface is updated.
  EXPECT_EQ(Since("read a.lvl", 5),
            (Journal{"read a.lvl", "read b.lvl", "unactive A", "delete A", "update main"}));
  EXPECT_EQ(core->GetLevelCount(), 1u);
  EXPECT_NE(core->Level("B"), nullptr);
  EXPECT_EQ(core->GetQueuedCommandCount(), 0u);
  EXPECT_EQ(core->CommandIndex(), 0u);
}

TEST_F(CoreFrame, ACommandQueuedByACommandRunsInTheSameStep) {
  // A module whose set-up fails queues its own close, which runs in the same step.
  core->RunModule(new FakeModule(core->journal, "M", false));
  core->RunFrame();
  // "delete M" before "update main" shows that the close did not wait for the next frame.
  EXPECT_EQ(Since("create M", 3), (Journal{"create M", "delete M", "update main"}));
  EXPECT_EQ(core->GetActiveModule(), nullptr);
  EXPECT_EQ(core->GetQueuedCommandCount(), 0u);
}

TEST_F(CoreFrame, VideoCommandEndsTheCommandLoopForThisFrame) {
  core->levelNames["a.lvl"] = "A";
  core->StartVideo("intro.pqz", 0, 0, -1, -1, nullptr);
  core->LoadLevel("a.lvl");
  core->RunFrame();
  // A width and height of -1 become 640x480 here.
  EXPECT_TRUE(Logged("create video INTRO.PQZ 640x480"));
  EXPECT_FALSE(Logged("read a.lvl"));
  EXPECT_TRUE(core->IsVideoPlaying());
  core->RunFrame();
  // The fake video is still playing, so queued commands go on running during a video; only the
  // frame that started it left the rest waiting.
  EXPECT_TRUE(Logged("read a.lvl"));
}

TEST_F(CoreFrame, SecondVideoWhilePlayingIsDropped) {
  LogCapture log;
  core->StartVideo("one.hnm", 0, 0, 320, 200, nullptr);
  core->RunFrame();
  core->StartVideo("two.hnm", 0, 0, 320, 200, nullptr);
  core->RunFrame();
  EXPECT_TRUE(
      log.Contains("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !"));
  EXPECT_FALSE(Logged("create video TWO.HNM 320x200"));
  // The first video keeps its place; the rejected one never reaches Create.
  EXPECT_EQ(core->GetVideoItem()->GetName(), "ONE.HNM");
}

TEST_F(CoreFrame, VideoPlaysUntilFinishedThenNotifiesEnd) {
  main->SetSubtitles(true);
  core->StartVideo("movie.hnm", 0, 0, -1, -1, "movie.srt");
  core->RunFrame();
  EXPECT_TRUE(Logged("subtitles MOVIE.SRT"));
  // While it plays the video phase ends each frame.
  core->journal.clear();
  core->tracePhases = true;
  core->RunFrame();
  EXPECT_FALSE(Logged("mainloop"));
  // The fake never finishes by itself, so the test ends it here.
  static_cast<FakeVideo*>(core->GetVideoItem())->state = IVideoItem::kFinished;
  core->RunFrame();  // queues the stop
  core->RunFrame();  // stops it
  EXPECT_TRUE(Logged("stop video MOVIE.HNM"));
  EXPECT_TRUE(Logged("notify MOVIE.HNM End"));
  EXPECT_TRUE(Logged("delete video MOVIE.HNM"));
  EXPECT_FALSE(core->IsVideoPlaying());
  EXPECT_EQ(core->GetVideoItem(), nullptr);
}

TEST_F(CoreFrame, UnknownLevelDestructionIsLogged) {
  LogCapture log;
  core->DestroyLevel("nowhere");
  core->RunFrame();
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !"));
}

std::vector<std::string> g_sequencesAsked;
bool ReadNoSequence(const char* name, size_t, std::vector<uint8_t>&) {
  // Records which name was asked for and fails, so the replay request can be checked without any
  // sequence to play.
  g_sequencesAsked.push_back(name);
  return false;
}

TEST_F(CoreFrame, DeveloperKeysWorkWhileTheQueueIsHeld) {
  CInputRecorder recorder;
  core->SetInputRecorder(&recorder);
  core->GetFileManager().SetRoot((dir.Path().string() + "/").c_str());
  // The folders that exist are found in any letter case, the missing one is made.
  std::filesystem::create_directories(dir.Path() / "CMN" / "Cmn");
  SequenceFileReader previous = CInputRecorder::SetFileReader(&ReadNoSequence);
  g_sequencesAsked.clear();
  core->HoldQueue(true);
  core->LoadLevel("a.lvl");
  auto press = [&](bool devMode, bool alt, int key) {
    // Clears the keys of the previous press, so only the ones asked for are down in this frame.
    // press(true, true, 68) holds key 68 together with key 122 in developer mode.
    ResetInputForTest();
    if (alt) InputState.keys[KeyCodeOf(122)] = 1;
    InputState.keys[KeyCodeOf(key)] = 1;
    core->SetDevMode(devMode);
    core->RunFrame();
  };
  press(false, true, 68);  // F10 outside developer mode
  press(true, false, 68);  // F10 without Alt
  EXPECT_FALSE(recorder.IsRecording());
  press(true, true, 68);
  EXPECT_TRUE(recorder.IsRecording());
  press(true, true, 84);  // F11 saves the recording
  EXPECT_FALSE(recorder.IsRecording());
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "CMN" / "Cmn" / "scp" / "sequence.rec"));
  press(true, true, 85);  // F12 replays the development sequence
  EXPECT_EQ(g_sequencesAsked, (std::vector<std::string>{"scp/sequence.rec"}));
  // The journal was never cleared, so this covers all the frames above: the keys worked without
  // the queue being released.
  EXPECT_FALSE(Logged("read a.lvl"));
  ResetInputForTest();
  // The reader is shared by all recorders, so the previous one is put back for later tests.
  CInputRecorder::SetFileReader(previous);
  // The recorder is a local, so the core must let go of it before the test returns.
  core->SetInputRecorder(nullptr);
}

TEST_F(CoreFrame, DevelopmentSequenceThatCannotBeWrittenIsLoggedWithItsReason) {
  CInputRecorder recorder;
  core->SetInputRecorder(&recorder);
  core->GetFileManager().SetRoot((dir.Path().string() + "/").c_str());
  // A plain file takes the folder's name, so the folder cannot be created and the save has to
  // fail.
  dir.Write("cmn", "a file where the folder should be");
  core->SetDevMode(true);
  recorder.StartRecording(false);
  ResetInputForTest();
  InputState.keys[KeyCodeOf(122)] = 1;
  InputState.keys[KeyCodeOf(84)] = 1;
  LogCapture log;
  core->RunFrame();
  // Recording ends even though nothing could be written.
  EXPECT_FALSE(recorder.IsRecording());
  EXPECT_TRUE(log.Contains("création du dossier"));
  ResetInputForTest();
  core->SetInputRecorder(nullptr);
}

TEST_F(CoreFrame, NotificationsWaitWhileHeldOrDuringATransition) {
  core->HoldNotifications(true);
  QueueProbe();
  core->RunFrame();
  EXPECT_FALSE(Logged("notify probe Probe"));
  // Releases the hold but starts a transition before the next frame, so the same probe now waits
  // for the second reason.
  core->HoldNotifications(false);
  core->makeTransitions = true;
  core->StartTransition(1);
  core->RunFrame();
  EXPECT_FALSE(Logged("notify probe Probe"));
  core->EndTransition();
  core->RunFrame();
  // The probe queued at the start is delivered at last, so waiting does not lose it.
  EXPECT_TRUE(Logged("notify probe Probe"));
}

TEST_F(CoreFrame, FinishedTransitionIsEnded) {
  core->makeTransitions = true;
  core->StartTransition(10);
  ASSERT_TRUE(core->IsTransitionRunning());
  // finished is still false in this frame, so the transition has to survive it.
  core->RunFrame();
  EXPECT_TRUE(core->IsTransitionRunning());
  core->LastTransition()->finished = true;
  core->RunFrame();
  EXPECT_FALSE(core->IsTransitionRunning());
  EXPECT_TRUE(Logged("stop transition 10"));
}

TEST_F(CoreFrame, FrameStepWaitsForCreationAndActivation) {
  core->tracePhases = true;
  // The other tests call RunFrame directly and bypass this check. The fixture's core is active but
  // not marked created, and the missing "begin" entry shows that no frame was started.
  core->FrameStep();
  EXPECT_TRUE(core->journal.empty());
}

}  // namespace
