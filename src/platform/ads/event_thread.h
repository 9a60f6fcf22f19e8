#pragma once
// A thread of its own that runs posted work after a delay, in due order. The AdMob-like
// clients report their events from one of these, as the real client does from its platform
// thread. Destroying it drops the work not yet run and joins the thread.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace wr::ads {

class EventThread {
 public:
  EventThread() : thread_([this] { run(); }) {}
  ~EventThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  EventThread(const EventThread&) = delete;
  EventThread& operator=(const EventThread&) = delete;

  void post(std::function<void()> work, double delaySeconds = 0) {
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    {
      std::lock_guard lock(mutex_);
      queue_.emplace(std::make_pair(due, seq_++), std::move(work));
    }
    wake_.notify_all();
  }
  // Blocks until everything posted so far (and due) has run.
  void waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !running_); });
  }

 private:
  using Clock = std::chrono::steady_clock;
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) return;
      if (queue_.empty()) {
        idle_.notify_all();
        wake_.wait(lock);
        continue;
      }
      auto first = queue_.begin();
      if (first->first.first > Clock::now()) {
        wake_.wait_until(lock, first->first.first);
        continue;
      }
      std::function<void()> work = std::move(first->second);
      queue_.erase(first);
      running_ = true;
      lock.unlock();
      work();
      lock.lock();
      running_ = false;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::map<std::pair<Clock::time_point, unsigned long long>, std::function<void()>> queue_;
  unsigned long long seq_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace wr::ads
