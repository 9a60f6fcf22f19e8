/*
 * Exercises a queue that takes closures from several threads and runs them inside drain() on the
 * calling thread, keeping each poster's order and leaving work posted during a drain for the next
 * one.
 */
#include "platform/main_thread_queue.h"

#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace wr
