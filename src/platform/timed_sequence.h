#pragma once
// Timed sequences: C++20 coroutines that a component starts and that run in steps on the main
// thread. Between steps a sequence waits with one of
//   co_await WaitGameSeconds(t);   // game time, stretched by the time scale
//   co_await WaitRealSeconds(t);   // real time, also runs at time scale 0
//   co_await NextFrame();          // the next frame's sequence phase
//   co_await EndOfFrame();         // after rendering and the overlay pass of this frame
//   co_await NextPhysicsStep();    // after the next physics step's simulation
//   co_await WaitFor(operation);   // until an asynchronous operation is done
//   co_await WaitUntil(predicate); // checked once per frame in the sequence phase
// The first step runs at once when the sequence is started.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace wr {

class SequenceScheduler;
class Component;

// Something that finishes later: a scene load, a download.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  // 0..1 where the operation can tell.
  virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

using SequenceId = unsigned long long;

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, NextPhysicsStep, Until };

struct SequenceWait {
  WaitKind kind = WaitKind::None;
  double until = 0;        // game or real time to resume at
  long long frame = 0;     // frame (or physics step) count when the wait began
  std::function<bool()> predicate;
};

class TimedSequence {
 public:
  struct promise_type {
    SequenceScheduler* scheduler = nullptr;
    SequenceWait wait;
    TimedSequence get_return_object() {
      return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  TimedSequence(TimedSequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  TimedSequence& operator=(TimedSequence&& other) noexcept;
  TimedSequence(const TimedSequence&) = delete;
  ~TimedSequence();

  // Hands the coroutine over to the scheduler that starts it.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit TimedSequence(Handle h) : handle_(h) {}
  Handle handle_;
};

struct SequenceAwaiter {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::Handle h);
  void await_resume() const noexcept {}
};

SequenceAwaiter WaitGameSeconds(double seconds);
SequenceAwaiter WaitRealSeconds(double seconds);
SequenceAwaiter NextFrame();
SequenceAwaiter EndOfFrame();
SequenceAwaiter NextPhysicsStep();
SequenceAwaiter WaitUntil(std::function<bool()> predicate);
SequenceAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation);

}  // namespace wr
