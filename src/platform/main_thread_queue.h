#pragma once
// Work handed back to the main thread by other threads (downloads, the AdMob client's events).
// The one place in the game that takes a lock; it is drained at a fixed point of the frame.
//
// Work under way elsewhere that will hand back its outcome (a download) holds a `Pending` from
// the moment the main thread starts it until it posts that outcome or gives up. A frame on the
// simulated clock waits until nothing is pending (Engine::frame), so that outside work takes no
// simulated time and lands in a frame that does not depend on the machine's speed.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace wr {

class MainThreadQueue {
 public:
  class Pending {
   public:
    Pending() = default;
    Pending(Pending&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
    Pending& operator=(Pending&& other) noexcept {
      if (this != &other) {
        release();
        queue_ = other.queue_;
        other.queue_ = nullptr;
      }
      return *this;
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    // Giving up (cancelled, or destroyed unposted) ends it too.
    ~Pending() { release(); }

    // Posts the outcome and ends the pending work in one step, so that a frame that was
    // waiting for it finds the outcome queued when it wakes. Any thread; once only.
    void post(std::function<void()> work) {
      if (!queue_) return;
      MainThreadQueue* queue = queue_;
      queue_ = nullptr;
      std::lock_guard lock(queue->mutex_);
      queue->queue_.push_back(std::move(work));
      queue->endPendingLocked();
    }

   private:
    friend class MainThreadQueue;
    explicit Pending(MainThreadQueue& queue) : queue_(&queue) {}
    void release() {
      if (!queue_) return;
      std::lock_guard lock(queue_->mutex_);
      queue_->endPendingLocked();
      queue_ = nullptr;
    }
    MainThreadQueue* queue_ = nullptr;
  };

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

  // Main thread, before the work starts elsewhere. The queue must outlive what it returns.
  Pending expect() {
    std::lock_guard lock(mutex_);
    ++pending_;
    return Pending(*this);
  }
  int pendingCount() {
    std::lock_guard lock(mutex_);
    return pending_;
  }
  // Blocks until no work is pending; how long that takes is up to the work's own time-outs.
  void waitWhilePending() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  void endPendingLocked() {
    if (--pending_ == 0) settled_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable settled_;
  std::vector<std::function<void()>> queue_;
  int pending_ = 0;
};

}  // namespace wr
