// Sound library cues and streams: cue order and positions, polling by the caller, a timer and a
// thread, the ring layout, stream ends and loops, play once, and failing sources.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/Winmm.h"
#include "sound/SoundFixture.h"

namespace {

using soundtest::MemorySource;
using soundtest::SoundLibraryTest;

// Plays PCM sources held in memory and checks when cue callbacks run, how a stream's ring is
// filled, looped and ended, and when a sound played once is unloaded. The open flags choose who
// drives the cues: polled tests play through PlayPolled or call PollAllCues, while timer and
// thread tests step sound, clock and timers inside WaitFor until a flag is set. Callbacks capture
// nothing, so they report through globals and statics that a test has to set before the sound
// starts. The sources live in the test and must outlast the streams that read them.
constexpr uint32_t kPolled = kSoundOpen2D | kSoundOpenNoCueThreads;  // PollAllCues drives cues
// The cue timer is asked for together with the flag that turns cue threads off; kThreads has
// neither.
constexpr uint32_t kTimer = kSoundOpen2D | kSoundOpenNoCueThreads | kSoundOpenCueTimer;
constexpr uint32_t kThreads = kSoundOpen2D;

// The two lists run in parallel: entry i of cursors is the play position in bytes when cue i of
// fired was called.
struct CueLog {
  std::vector<int32_t> fired;
  std::vector<uint32_t> cursors;
};
// LogCue uses this without a null check, so it must point to a living log for as long as cues can
// fire.
CueLog* g_log = nullptr;

// The position is the number the cue was given, so a cue at 100 percent logs 100 and not its byte
// offset.
void LogCue(CSoundManager* m, SoundInstance* instance, int32_t position) {
  g_log->fired.push_back(position);
  uint32_t cursor = 0;
  m->GetPositionInstance(instance, &cursor);
  g_log->cursors.push_back(cursor);
}

// Waits on the real clock for a flag set by another thread; false after a minute.
template <class Step>
bool WaitFor(const std::atomic<bool>& flag, Step step) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
    // Lets the thread that sets the flag run between two steps.
    std::this_thread::yield();
  }
  return true;
}

TEST_F(SoundLibraryTest, CuesGivenOutOfOrderFireInPositionOrder) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(1000, 22050);
  SoundData* sound = Load(source);
  SoundInstance* instance = manager.GetInstanceForSound(sound, kBuffer2D | kBufferCues);
  ASSERT_NE(instance, nullptr);
  SoundCue cues[3];
  cues[0] = {kCueBytes, 600, &LogCue, nullptr, 0};
  cues[1] = {kCuePercent, 100, &LogCue, nullptr, 0};
  cues[2] = {kCueBytes, 200, &LogCue, nullptr, 0};
  ASSERT_TRUE(manager.SetCues(instance, 3, cues));
  // The caller's array is ordered by the raw numbers, where 100 percent counts as 100 and comes
  // first. The instance's own list is in bytes, where the same cue comes last.
  EXPECT_EQ(cues[0].position, 100);  // the caller's array is sorted
  EXPECT_EQ(cues[2].position, 600);
  EXPECT_EQ(instance->cues[2].position, 998);  // 100 % of 1000 bytes, less one frame
  CueLog log;
  g_log = &log;
  ASSERT_TRUE(manager.StartInstance(instance, 0, 0));
  // 1000 bytes at 44100 bytes per second last about 23 ms, so 40 ms carry the cursor past the
  // three cues.
  PlayPolled(40, 1);
  ASSERT_EQ(log.fired, (std::vector<int32_t>{200, 600, 100}));
  EXPECT_GT(log.cursors[0], 200u);
  EXPECT_GT(log.cursors[1], 600u);
  // The cursor has to read beyond 998 even at the end of the sound; one that had gone back to 0
  // would fail here.
  EXPECT_GT(log.cursors[2], 998u);
  g_log = nullptr;
}

TEST_F(SoundLibraryTest, AOneHundredPercentCueFiresOnlyOnceTheCursorPassesTheLastFrame) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(1000, 22050);
  SoundData* sound = Load(source);
  SoundInstance* instance = manager.GetInstanceForSound(sound, kBuffer2D | kBufferCues);
  SoundCue cue{kCuePercent, 100, &LogCue, nullptr, 0};
  ASSERT_TRUE(manager.SetCues(instance, 1, &cue));
  CueLog log;
  g_log = &log;
  ASSERT_TRUE(manager.StartInstance(instance, 0, 0));
  // The cursor stands exactly on the cue, which does not yet count as passed.
  ASSERT_TRUE(manager.SetPositionInstance(instance, 998));
  manager.PollAllCues();  // the first call only starts the polling clock
  // The clock moves so that the next poll is due, while the sound stands still until Play.
  clock.Advance(10);
  manager.PollAllCues();
  EXPECT_TRUE(log.fired.empty());
  Play(1);
  clock.Advance(10);
  manager.PollAllCues();
  EXPECT_EQ(log.fired, std::vector<int32_t>{100});
  g_log = nullptr;
}

TEST_F(SoundLibraryTest, PercentCuesNeedASound) {
  Open(kPolled);
  // A ring made without a sound has no total length that a percentage could be taken of.
  SoundInstance* ring = manager.CreateStreamInstance(4096, 22050, 16, 1, kBuffer2D | kBufferCues);
  ASSERT_NE(ring, nullptr);
  SoundCue cue{kCuePercent, 50, &LogCue, nullptr, 0};
  EXPECT_FALSE(manager.SetCues(ring, 1, &cue));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_PERCENT_CUE);
  // A refused call leaves no cue list behind.
  EXPECT_FALSE(ring->cueList);
}

TEST_F(SoundLibraryTest, ARingOfAboutOneSecondIsThirtyTwoPartsOfAFrameMultiple) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(3 * 88320, 22050, 16, 2);
  SoundStream* stream = Stream(source, 0);
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(stream->ring, nullptr);
  // One second is 88200 bytes, and a 32nd of that is 2756.25. The next multiple of the 4-byte
  // frame is 2760.
  EXPECT_EQ(stream->partBytes, 2760u);
  EXPECT_EQ(stream->partCount, 32u);
  // 32 x 2760 = 88320 bytes, at 88200 per second, last 1001.36 ms, cut to 1001.
  EXPECT_EQ(stream->ringDuration, 1001u);
  SoundInstanceFormat format;
  ASSERT_TRUE(manager.GetInstanceFormatStream(stream, &format));
  EXPECT_EQ(format.caps.dwBufferBytes, 88320u);
  EXPECT_EQ(format.format.nAvgBytesPerSec, 88200u);
  // One cue for each of the 32 parts and one for the end of the source.
  EXPECT_EQ(stream->ring->cues.size(), 33u);
  // Opening the stream has already filled the whole ring.
  EXPECT_EQ(stream->bytesRead, 88320u);
  EXPECT_TRUE(manager.CloseStream(stream));
  EXPECT_EQ(source.closeCalls, 1);
}

struct StreamEvents {
  int ends = 0;
  int loops = 0;
  int refills = 0;
};

TEST_F(SoundLibraryTest, ASourceOfTwoRingLengthsEndsAtTheThirdEndCue) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(2 * 88320, 22050, 16, 2);
  static StreamEvents events;
  events = StreamEvents();
  SoundStreamNotify notify;
  notify.end = [](CSoundManager*, SoundStream*, void*) { ++events.ends; };
  notify.refill = [](CSoundManager*, SoundStream*, void*) { ++events.refills; };
  SoundStream* stream = nullptr;
  ASSERT_TRUE(manager.OpenStreamNotify(&notify, "two", 0, &stream, &MemorySource::Info,
                                       &MemorySource::Read, &MemorySource::Seek,
                                       &MemorySource::Close, &source));
  EXPECT_EQ(stream->ring->cues.front().position, 0);  // the end cue: 2 x ring modulo ring
  EXPECT_EQ(stream->passesLeft, 2);
  PlayPolled(12);
  EXPECT_EQ(stream->passesLeft, 1);  // its first firing comes at the start
  // 1112 ms have now played and the ring wrapped at 1001, so the end cue has fired twice. That
  // uses up passesLeft, but the second ring length is still to be heard.
  PlayPolled(1100);
  EXPECT_EQ(stream->passesLeft, 0);
  EXPECT_TRUE(manager.IsStreamPlaying(stream));
  // 1962 ms in all, just short of the end at about 2002; the 150 after it go past that and bring
  // the third firing.
  PlayPolled(850);
  EXPECT_TRUE(manager.IsStreamPlaying(stream));
  EXPECT_EQ(events.ends, 0);
  PlayPolled(150);
  EXPECT_FALSE(manager.IsStreamPlaying(stream));
  EXPECT_EQ(events.ends, 1);
  EXPECT_EQ(stream->bytesRead, stream->dataBytes);
  // Two passes over 32 parts make about 64 callbacks, so 60 is a lower limit with a little slack.
  EXPECT_GE(events.refills, 60);
  EXPECT_TRUE(manager.CloseStream(stream));
}

TEST_F(SoundLibraryTest, ALoopingStreamRestartsItsSourceAndCallsTheLoopCallback) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(88320 + 44160, 22050, 16, 2);
  static StreamEvents events;
  events = StreamEvents();
  SoundStreamNotify notify;
  notify.end = [](CSoundManager*, SoundStream*, void*) { ++events.ends; };
  // The refill callback is left unset here: a stream does not need all three.
  notify.loop = [](CSoundManager*, SoundStream*, void*) { ++events.loops; };
  SoundStream* stream = nullptr;
  ASSERT_TRUE(manager.OpenStreamNotify(&notify, "loop", kStreamLoop, &stream, &MemorySource::Info,
                                       &MemorySource::Read, &MemorySource::Seek,
                                       &MemorySource::Close, &source));
  EXPECT_TRUE(stream->flags & kStreamRingLoop);
  // Refills run a ring ahead of the cursor: the source's end is read after about 0.53 s, then
  // every 1.5 s.
  PlayPolled(400);
  EXPECT_EQ(events.loops, 0);
  PlayPolled(600);
  EXPECT_EQ(events.loops, 1);
  // This makes 3000 ms in all, past the second end at about 2.03 s and short of the third at 3.53
  // s, which the last 1500 ms reach.
  PlayPolled(2000);
  EXPECT_EQ(events.loops, 2);
  PlayPolled(1500);
  EXPECT_EQ(events.loops, 3);
  EXPECT_EQ(events.ends, 0);
  EXPECT_TRUE(manager.IsStreamPlaying(stream));
  // The part that ran over the end was read from the start again.
  EXPECT_GT(source.seekCalls, 3);
  EXPECT_TRUE(manager.CloseStream(stream));
}

TEST_F(SoundLibraryTest, ASourceShorterThanTheRingPlaysAsAnOrdinarySound) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(1000, 22050, 16, 2);
  SoundStream* stream = Stream(source, 0);
  ASSERT_NE(stream, nullptr);
  // A source that fits in the ring needs no refills, so it is loaded whole and no ring is made.
  // Code that works on a stream must expect a null ring.
  EXPECT_EQ(stream->ring, nullptr);
  ASSERT_NE(stream->shortSound, nullptr);
  EXPECT_TRUE(manager.IsStreamPlaying(stream));
  EXPECT_TRUE(manager.SetStreamVolume(stream, 50));
  // 1000 bytes at 88200 per second last about 11 ms, so the sound is over after 20.
  Play(20);
  EXPECT_FALSE(manager.IsStreamPlaying(stream));
  EXPECT_TRUE(manager.CloseStream(stream));
  // Closing the stream unloads the short sound too, which leaves the first instance slot empty.
  EXPECT_EQ(manager.GetInstance(0), nullptr);
}

// A refill whose read fails stops the ring instead of letting it loop its last second.
TEST_F(SoundLibraryTest, AFailedRefillSilencesAndStopsTheRing) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(3 * 88320, 22050, 16, 2);
  // The read at opening still succeeds, so the stream starts, and the failure comes with a refill
  // in the first 100 ms.
  source.failReadsAfter = 1;
  SoundStream* stream = Stream(source, 0);
  ASSERT_NE(stream, nullptr);
  PlayPolled(100);
  EXPECT_FALSE(manager.IsStreamPlaying(stream));
  EXPECT_TRUE(stream->ring->poll->stop.IsSet());
  void *p1, *p2;
  DWORD n1, n2;
  // Locked whole from offset 0, the ring comes as one piece, so p1 and n1 cover it and the second
  // piece is not compared.
  ASSERT_EQ(stream->ring->buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(std::string(static_cast<char*>(p1), n1), std::string(n1, '\0'));
  stream->ring->buffer->Unlock(p1, n1, p2, n2);
  const std::vector<int16_t>& out = audio.Step(480);
  EXPECT_EQ(out, std::vector<int16_t>(960, 0));
  EXPECT_TRUE(manager.CloseStream(stream));
}

// A format with 0 channels, bits or rate would divide by zero in the ring's duration.
TEST_F(SoundLibraryTest, StreamsRefuseFormatsTheMixerCannotPlay) {
  Open(kPolled);
  struct Case {
    uint32_t rate, bits, channels;
  } cases[] = {{22050, 16, 0}, {22050, 0, 2}, {0, 16, 2}, {22050, 24, 2}, {200000, 16, 1}};
  // The first three cases have a zero in one field each; the last two are refused for 24 bits and
  // for a rate of 200000.
  for (const Case& c : cases) {
    MemorySource source = MemorySource::Bytes(200000, c.rate, c.bits, c.channels);
    // Starts as a pointer that is not null, so that the check below proves a failed open clears
    // it.
    SoundStream* stream = reinterpret_cast<SoundStream*>(1);
    EXPECT_FALSE(manager.OpenStream("odd", 0, &stream, &MemorySource::Info, &MemorySource::Read,
                                    &MemorySource::Seek, &MemorySource::Close, &source));
    EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);
    EXPECT_EQ(stream, nullptr);
    // A refused open has already closed the source, so the caller must not close it again.
    EXPECT_EQ(source.closeCalls, 1);
  }
}

TEST_F(SoundLibraryTest, TheStreamLayoutRefusesEmptyAndOversizedRings) {
  Open(kPolled);
  struct Case {
    int parts, bytes, detail;
  } cases[] = {{0, 8192, 1}, {-3, 8192, 1}, {32, 0, 2}, {65536, 65536, 2}, {1, 0x10000000, 2}};
  // Detail 1 stands for the part count and 2 for the size. 65536 x 65536 is 2^32, which wraps to 0
  // in 32 bits, and 0x10000000 is one more than DSBSIZE_MAX, the largest DirectSound buffer.
  for (const Case& c : cases) {
    EXPECT_FALSE(manager.SetStreamBufferSize(c.parts, c.bytes));
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail);
  }
  int parts = 0, bytes = 0;
  // The refused calls have left the layout as it was.
  manager.GetStreamBufferSize(&parts, &bytes);
  EXPECT_EQ(parts, 32);
  EXPECT_EQ(bytes, 8192);
  ASSERT_TRUE(manager.SetStreamBufferSize(4, 4096));
  MemorySource source = MemorySource::Bytes(100000, 22050, 16, 1);
  // The flag makes the stream use the layout set above instead of a ring of about one second. Its
  // 4 x 4096 = 16384 bytes are less than the source, so a ring is made.
  SoundStream* stream = Stream(source, kStreamManagerLayout);
  ASSERT_NE(stream->ring, nullptr);
  EXPECT_EQ(stream->partCount, 4u);
  EXPECT_EQ(stream->partBytes, 4096u);
  EXPECT_TRUE(manager.CloseStream(stream));
}

TEST_F(SoundLibraryTest, PlayOnceUnloadsItsSoundAfterThePollThatNoticedTheEnd) {
  Open(kPolled);
  MemorySource source = MemorySource::Bytes(2000, 22050);
  ASSERT_TRUE(manager.PlayOnce("once", &MemorySource::Info, &MemorySource::Read,
                               &MemorySource::Close, &source));
  ASSERT_NE(manager.GetInstance(0), nullptr);
  // 2000 bytes last about 45 ms: the sound still plays after 30, and after 60 it has ended and
  // later polls have unloaded it.
  PlayPolled(30);
  EXPECT_NE(manager.GetInstance(0), nullptr);
  PlayPolled(30);
  EXPECT_EQ(manager.GetInstance(0), nullptr);
  // Unloading also takes the buffer's bytes off the manager's count.
  EXPECT_EQ(manager.GetBufferBytes(), 0u);
}

struct SelfStop {
  CSoundManager* manager = nullptr;
  // Atomic, because the callback can run on another thread than the test that waits for it.
  std::atomic<bool> returned{false};
};
SelfStop* g_selfStop = nullptr;

void StopMyself(CSoundManager* m, SoundInstance* instance, int32_t) {
  // The flag is set after the stop, so if StopInstance waited for its own thread the flag would
  // stay false and WaitFor would give up.
  m->StopInstance(instance);
  g_selfStop->returned = true;
}

// A cue callback that stops its own instance must not wait for its own thread or timer.
TEST_F(SoundLibraryTest, ACueCallbackStopsItsOwnInstanceOnAThreadOrATimer) {
  for (uint32_t flags : {kThreads, kTimer}) {
    Open(flags);
    MemorySource source = MemorySource::Bytes(20000, 22050);
    SoundData* sound = Load(source);
    SoundInstance* instance = manager.GetInstanceForSound(sound, kBuffer2D | kBufferCues);
    ASSERT_NE(instance, nullptr);
    SelfStop stop;
    g_selfStop = &stop;
    SoundCue cue{kCueBytes, 1000, &StopMyself, nullptr, 0};
    ASSERT_TRUE(manager.SetCues(instance, 1, &cue));
    // Looping brings the cue round again however late the thread or timer gets to look.
    ASSERT_TRUE(manager.StartInstance(instance, kPlayLoop, 0));
    ASSERT_TRUE(WaitFor(stop.returned,
                        [&] {
                          audio.Step(48);
                          // The clock moves before the timers are synced, so that they have time
                          // to catch up with.
                          clock.Advance(6);
                          host::SyncTimers();
                        }))
        << "flags " << flags;
    EXPECT_FALSE(manager.IsInstancePlaying(instance));
    EXPECT_FALSE(instance->cueList);
    EXPECT_EQ(instance->timerId, 0u);
    // Run by hand so that the next flags can be opened. The framework calls it again after the
    // test, so it has to bear a second call.
    TearDown();
    m_sounds.clear();
    // Cleared after TearDown, since a callback could use it until the manager is closed.
    g_selfStop = nullptr;
  }
}

TEST_F(SoundLibraryTest, PlayOnceOnATimerOrAThreadUnloadsOnTheCallersThread) {
  for (uint32_t flags : {kThreads, kTimer}) {
    Open(flags);
    MemorySource source = MemorySource::Bytes(2000, 22050);
    ASSERT_TRUE(manager.PlayOnce("once", &MemorySource::Info, &MemorySource::Read,
                                 &MemorySource::Close, &source));
    std::atomic<bool> gone{false};
    ASSERT_TRUE(WaitFor(gone,
                        [&] {
                          audio.Step(48);
                          clock.Advance(6);
                          host::SyncTimers();
                          // The thread or timer leaves the unloading to this call, so without it
                          // the sound would stay loaded and the wait would run out.
                          manager.CollectPlayedOnce();
                          // Here the step itself sets the flag, on the test's own thread, once the
                          // first instance slot is empty.
                          gone = manager.GetInstance(0) == nullptr;
                        }))
        << "flags " << flags;
    TearDown();
  }
}

}  // namespace
