#pragma once
// Work handed back to the main thread by other threads (downloads, the AdMob client's events).
// The one place in the game that takes a lock; it is drained at a fixed point of the frame.
#include <functional>
#include <mutex>
#include <vector>

namespace wr {

class MainThreadQueue {
 public:
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  // Runs everything posted so far, in arrival order. Work posted while draining waits for the next drain.
  void drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
    }
    for (auto& w : batch) w();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace wr
