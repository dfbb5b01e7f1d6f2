/*
 * Checks the critical section, event and semaphore from both sides: what the calling thread gets
 * back, and what another thread sees. Zero timeouts and TryEnter probe a state without blocking,
 * and infinite waits stand only where the signal is set already or another thread is about to give
 * it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/Sync.h"

namespace {

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CCriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // same thread enters again
  bool otherGotIt = true;
  // Another thread has to ask, because the owner's own TryEnter would succeed; the join ends it
  // before the result is read.
  std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
  EXPECT_FALSE(otherGotIt);
  cs.Leave();
  cs.Leave();
  std::thread([&] {
    otherGotIt = cs.TryEnter();
    if (otherGotIt) cs.Leave();
  }).join();
  EXPECT_TRUE(otherGotIt);
  {
    CScopedLock lock(cs);
    std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
  }
}

TEST(Event, ManualResetStaysSignalledAutoResetReleasesOnce) {
  CEvent manual(true, false);
  EXPECT_FALSE(manual.Wait(0));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(1));

  CEvent autoReset(false, true);
  EXPECT_TRUE(autoReset.Wait(0));
  EXPECT_FALSE(autoReset.Wait(0));
  autoReset.Set();
  EXPECT_TRUE(autoReset.IsSet());
  EXPECT_TRUE(autoReset.Wait(host::kInfinite));
}

TEST(Event, WakesAWaiterOnAnotherThread) {
  CEvent ready(false, false);
  CEvent done(true, false);
  std::thread waiter([&] {
    if (ready.Wait(host::kInfinite)) done.Set();
  });
  ready.Set();
  EXPECT_TRUE(done.Wait(host::kInfinite));
  waiter.join();
}

TEST(Semaphore, CountsUpToItsMaximum) {
  CSemaphore sem(1, 3);
  EXPECT_TRUE(sem.Wait(0));
  EXPECT_FALSE(sem.Wait(1));
  long previous = -1;
  EXPECT_TRUE(sem.Release(2, &previous));
  EXPECT_EQ(previous, 0);
  // A release that would pass the maximum of 3 adds nothing at all: 2 + 2 is refused and the count
  // stays 2.
  EXPECT_FALSE(sem.Release(2));  // would reach 4
  EXPECT_EQ(sem.Count(), 2);
  EXPECT_FALSE(sem.Release(0));
  EXPECT_TRUE(sem.Release(1));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sem.Wait(0));
  EXPECT_FALSE(sem.Wait(0));

  std::thread producer([&] { sem.Release(1); });
  EXPECT_TRUE(sem.Wait(host::kInfinite));
  producer.join();
}

}  // namespace
