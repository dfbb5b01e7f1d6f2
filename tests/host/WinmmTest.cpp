// winmm: multimedia timers on the fake clock, and mmio with installed I/O procedures and RIFF
// chunks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "authoring/WavWriter.h"
#include "host/Sync.h"
#include "host/Winmm.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

// Shared by the test and the timer's callback, hence the atomic count and the events. It must
// outlive its timer, so a periodic timer is killed before its Ticks goes out of scope. A killId of
// 0 matches no timer, since 0 is what a failed timeSetEvent returns.
struct Ticks {
  std::atomic<int> count{0};
  uint32_t killId = 0;
  host::CEvent entered{true};
  host::CEvent release{true};
  bool block = false;
};

void Tick(uint32_t id, void* user) {
  auto* t = static_cast<Ticks*>(user);
  ++t->count;
  if (t->killId == id) host::timeKillEvent(id);  // from its own callback: no wait
  if (t->block) {
    t->entered.Set();
    t->release.Wait();
  }
}

TEST(MultimediaTimers, PeriodicTimersRunOnTheHostClock) {
  testsupport::FakeClock clock;
  Ticks ticks;
  uint32_t id = host::timeSetEvent(5, 0, &Tick, &ticks, host::TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Synchronising before each check lets the callbacks that are due finish before the count is
  // read; with no time passed there are none.
  host::SyncTimers();
  EXPECT_EQ(ticks.count, 0);
  for (int i = 0; i < 4; ++i) {
    clock.Advance(5);
    host::SyncTimers();
  }
  EXPECT_EQ(ticks.count, 4);
  EXPECT_EQ(host::timeKillEvent(id), host::MMSYSERR_NOERROR);
  EXPECT_EQ(host::timeKillEvent(id), host::MMSYSERR_INVALPARAM);
  clock.Advance(50);
  host::SyncTimers();
  EXPECT_EQ(ticks.count, 4);
  // A period of 0 is refused, and the failure is the id 0.
  EXPECT_EQ(host::timeSetEvent(0, 0, &Tick, &ticks, host::TIME_PERIODIC), 0u);
  // One-shot.
  id = host::timeSetEvent(10, 0, &Tick, &ticks, host::TIME_ONESHOT);
  clock.Advance(30);
  host::SyncTimers();
  clock.Advance(30);
  host::SyncTimers();
  // 60 ms pass for a delay of 10, yet the one-shot adds a single tick to the 4 before, and its id
  // is then no longer valid.
  EXPECT_EQ(ticks.count, 5);
  EXPECT_EQ(host::timeKillEvent(id), host::MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimers, KillWaitsForARunningCallbackButNotFromIt) {
  testsupport::FakeClock clock;
  Ticks self;
  // The id is stored before the clock first moves, so the first callback already finds it and
  // kills its own timer. The second period then brings no tick.
  self.killId = host::timeSetEvent(5, 0, &Tick, &self, host::TIME_PERIODIC);
  clock.Advance(5);
  host::SyncTimers();
  clock.Advance(5);
  host::SyncTimers();
  EXPECT_EQ(self.count, 1);

  Ticks slow;
  slow.block = true;
  uint32_t id = host::timeSetEvent(5, 0, &Tick, &slow, host::TIME_PERIODIC);
  clock.Advance(5);
  // The test waits for the callback to say it is inside, instead of synchronising, because that
  // callback does not return until release is set.
  ASSERT_TRUE(slow.entered.Wait(60000));
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    host::timeKillEvent(id);
    killed = true;
  });
  // The yields give the killer thread many chances to return too early; it must still be waiting
  // after them.
  for (int i = 0; i < 1000 && !killed; ++i) std::this_thread::yield();
  EXPECT_FALSE(killed);
  slow.release.Set();
  killer.join();
  EXPECT_TRUE(killed);
}

// The timer thread ends with the last timer: a process forked after that (as a test runs a game)
// has no thread it cannot join, and starts its own with its first timer.
TEST(MultimediaTimers, AProcessForkedAfterTheLastTimerRunsAndEndsItsOwn) {
  testsupport::FakeClock clock;
  Ticks ticks;
  const uint32_t id = host::timeSetEvent(5, 0, &Tick, &ticks, host::TIME_PERIODIC);
  clock.Advance(5);
  host::SyncTimers();
  ASSERT_EQ(ticks.count, 1);
  ASSERT_EQ(host::timeKillEvent(id), host::MMSYSERR_NOERROR);
  // The child counts in its own memory, which the parent cannot see, so the result comes back as
  // text on stderr and as the exit status.
  testsupport::ChildProcess child([&] {
    Ticks own;
    const uint32_t mine = host::timeSetEvent(5, 0, &Tick, &own, host::TIME_PERIODIC);
    clock.Advance(5);
    host::SyncTimers();
    host::timeKillEvent(mine);
    std::fputs(own.count == 1 ? "ticked\n" : "silent\n", stderr);
  });
  EXPECT_EQ(child.Wait(), 0) << child.Errors();
  EXPECT_NE(child.Errors().find("ticked"), std::string::npos) << child.Errors();
}

// A procedure serving one file from memory, named NAME.MEMO+ext.
std::string g_memory;
// The position lives in lDiskOffset, which the procedure itself sets to 0 on opening and moves on
// each read and seek.
int32_t MemoryProc(host::MMIOINFO* info, uint32_t message, void* data, int32_t a, int32_t b) {
  switch (message) {
    case host::MMIOM_OPEN:
      info->lDiskOffset = 0;
      return std::strstr(static_cast<const char*>(data), "missing")
                 ? int32_t(host::MMIOERR_CANNOTOPEN)
                 : 0;
    case host::MMIOM_READ: {
      // A read is cut to what is left: asked for 20 with 5 remaining, it gives 5. Past the end the
      // difference is negative and counts as 0.
      int32_t n = std::min<int32_t>(a, int32_t(g_memory.size()) - info->lDiskOffset);
      std::memcpy(data, g_memory.data() + info->lDiskOffset, size_t(std::max(n, 0)));
      info->lDiskOffset += std::max(n, 0);
      return std::max(n, 0);
    }
    case host::MMIOM_SEEK: {
      // The origin comes in b: 0 is the start, 1 the current position, anything else the end.
      int32_t base = b == 0 ? 0 : b == 1 ? info->lDiskOffset : int32_t(g_memory.size());
      info->lDiskOffset = base + a;
      return info->lDiskOffset;
    }
    case host::MMIOM_CLOSE:
      return 0;
    default:
      return -1;
  }
}

TEST(Mmio, NamesWithAnInstalledCodeGoToItsProcedureAndChunksAreFoundBySearching) {
  authoring::WavFixture wav;
  wav.pcm = std::string(10, 'p');
  wav.lists = {"abc", "defg"};
  g_memory = authoring::BuildWav(wav);
  const host::FOURCC code = host::mmioFOURCC('M', 'E', 'M', 'O');
  ASSERT_EQ(host::mmioInstallIOProc(code, &MemoryProc, host::MMIO_INSTALLPROC), &MemoryProc);
  EXPECT_EQ(host::mmioOpen("dir\\missing.MEMO+wav", nullptr, 0), nullptr);
  host::HMMIO file = host::mmioOpen("dir\\sound.MEMO+wav", nullptr, 0);
  ASSERT_NE(file, nullptr);
  host::MMCKINFO riff, chunk;
  riff.fccType = host::mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(host::mmioDescend(file, &riff, nullptr, host::MMIO_FINDRIFF), 0u);
  chunk.ckid = host::mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(host::mmioDescend(file, &chunk, &riff, host::MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(chunk.cksize, 10u);
  char data[10];
  EXPECT_EQ(host::mmioRead(file, data, 10), 10);
  EXPECT_EQ(std::string(data, 10), wav.pcm);
  // Back to the start: the second LIST, then past it (odd size, padded).
  host::mmioSeek(file, 12, host::MMIO_SEEK_SET);
  host::MMCKINFO list;
  list.fccType = host::mmioFOURCC('I', 'N', 'F', 'O');
  ASSERT_EQ(host::mmioDescend(file, &list, &riff, host::MMIO_FINDLIST), 0u);
  // A LIST's size includes the 4 bytes of its type: 4 + 3 for "abc" is 7, and 4 + 4 for "defg" is
  // 8. Ascending from the first must also skip a pad byte, or the next header would be read one
  // byte early.
  EXPECT_EQ(list.cksize, 7u);
  ASSERT_EQ(host::mmioAscend(file, &list, 0), 0u);
  ASSERT_EQ(host::mmioDescend(file, &list, &riff, host::MMIO_FINDLIST), 0u);
  EXPECT_EQ(list.cksize, 8u);
  chunk.ckid = host::mmioFOURCC('n', 'o', 'n', 'e');
  EXPECT_EQ(host::mmioDescend(file, &chunk, &riff, host::MMIO_FINDCHUNK),
            host::MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(host::mmioClose(file, 0), host::MMSYSERR_NOERROR);
  // Installed procedures outlast the file, so the test removes its own; the name that opened
  // before then finds no procedure.
  EXPECT_EQ(host::mmioInstallIOProc(code, &MemoryProc, host::MMIO_REMOVEPROC), &MemoryProc);
  EXPECT_EQ(host::mmioInstallIOProc(code, nullptr, host::MMIO_FINDPROC), nullptr);
  EXPECT_EQ(host::mmioOpen("dir\\sound.MEMO+wav", nullptr, 0), nullptr);
}

TEST(Mmio, PlainFilesOpenUnderTheirNameOrAsDataNames) {
  testsupport::TempDir dir;
  std::string path = dir.Write("Sub/File.WAV", "RIFF").string();
  host::HMMIO file = host::mmioOpen(path.c_str(), nullptr, 0);
  ASSERT_NE(file, nullptr);
  char four[4];
  EXPECT_EQ(host::mmioRead(file, four, 4), 4);
  EXPECT_EQ(host::mmioRead(file, four, 4), 0);
  // A seek returns the new position, here the file's 4 bytes; 3 is no known origin and gives -1.
  EXPECT_EQ(host::mmioSeek(file, 0, host::MMIO_SEEK_END), 4);
  EXPECT_EQ(host::mmioSeek(file, 0, 3), -1);
  host::mmioClose(file, 0);
  host::MMIOINFO info;
  EXPECT_EQ(host::mmioOpen((dir.Path() / "none").c_str(), &info, 0), nullptr);
  // The null handle says only that the opening failed; the reason is left in the caller's info.
  EXPECT_EQ(info.wErrorRet, host::MMIOERR_CANNOTOPEN);
}

}  // namespace
