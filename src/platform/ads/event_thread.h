#pragma once
// A thread of its own that runs posted work in the order it was posted. The AdMob-like clients
// report their events from one of these, as the real client does from its platform thread.
// It keeps no time of its own: whoever posts decides when (the simulated network does so on the
// engine's real-time clock), so a headless run never depends on how fast the machine is.
// Destroying it drops the work not yet run and joins the thread.
#include <condition_variable>
#include <deque>
#include <functional>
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

  void post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_all();
  }
  // Blocks until everything posted so far has run (or the thread is stopping).
  void waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !running_); });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) {
        idle_.notify_all();
        return;
      }
      if (queue_.empty()) {
        idle_.notify_all();
        wake_.wait(lock);
        continue;
      }
      std::function<void()> work = std::move(queue_.front());
      queue_.pop_front();
      running_ = true;
      lock.unlock();
      work();
      lock.lock();
      running_ = false;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace wr::ads
