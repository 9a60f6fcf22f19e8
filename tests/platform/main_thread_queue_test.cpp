#include "platform/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"

namespace wr {
namespace {

TEST(MainThreadQueue, WorkPostedFromOtherThreadsRunsOnTheDrainingThreadInArrivalOrderPerThread) {
  MainThreadQueue queue;
  std::vector<int> seen;  // touched only by the draining thread
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&queue, &seen, t] {
      // Each value carries its thread and index: 3042 is item 42 of thread 3.
      for (int i = 0; i < 500; ++i) queue.post([&seen, t, i] { seen.push_back(t * 1000 + i); });
    });
  std::size_t drained = 0;
  // Drains while the posters still run; 4 threads times 500 posts makes 2000.
  while (drained < 2000) {
    queue.drain();
    drained = seen.size();
  }
  for (auto& p : posters) p.join();
  int last[4] = {-1, -1, -1, -1};
  for (int v : seen) {
    EXPECT_GT(v % 1000, last[v / 1000]) << "one thread's work stays in the order it was posted";
    last[v / 1000] = v % 1000;
  }
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  MainThreadQueue queue;
  int runs = 0;
  queue.post([&] {
    ++runs;
    queue.post([&] { ++runs; });
  });
  queue.drain();
  EXPECT_EQ(runs, 1);
  queue.drain();
  EXPECT_EQ(runs, 2);
}


// Outside work that hands back an outcome: on the simulated clock the frame that finds it under
// way waits for it and runs its outcome at once, without moving the clock further; on the
// window's clock a frame never waits. Work that gives up without an outcome ends the wait too.
TEST(MainThreadQueue, AFrameOnTheSimulatedClockWaitsForPendingWorkAndTheWindowsNever) {
  struct Case {
    const char* what;
    bool clockHolds;
    bool posts;  // hands back an outcome, or gives up
  };
  for (const Case c : {Case{"simulated, outcome", true, true}, Case{"simulated, gives up", true, false},
                       Case{"window, outcome", false, true}}) {
    SCOPED_TRACE(c.what);
    PreferenceStore prefs;
    SimulatedClock clock(60);
    clock.setHoldsForOutsideWork(c.clockHolds);
    Engine engine(Engine::Options{}, prefs, clock);
    std::atomic<bool> release{false};
    bool landed = false;  // main thread only
    MainThreadQueue::Pending pending = engine.mainThread().expect();
    EXPECT_EQ(engine.mainThread().pendingCount(), 1);
    std::thread worker([&, pending = std::move(pending)]() mutable {
      // A window's frame must not wait: this one holds its outcome back until that frame is over.
      while (!c.clockHolds && !release.load()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (c.posts) pending.post([&] { landed = true; });
    });
    engine.frame();
    EXPECT_DOUBLE_EQ(engine.time().realTime, 1.0 / 60);
    if (c.clockHolds) {
      EXPECT_EQ(engine.mainThread().pendingCount(), 0);
      EXPECT_EQ(landed, c.posts) << "the outcome runs in the frame that waited for it";
    } else {
      EXPECT_FALSE(landed);
      release = true;
    }
    worker.join();
    engine.frame();
    EXPECT_EQ(landed, c.posts);
    EXPECT_EQ(engine.mainThread().pendingCount(), 0);
  }
}

}  // namespace
}  // namespace wr
