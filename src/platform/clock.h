#pragma once
// Where real frame time comes from: the wall clock in the window, a simulated one in tests and
// headless runs.
#include <chrono>

namespace wr {

class Clock {
 public:
  virtual ~Clock() = default;
  // Real seconds since the previous call (the first call returns 0).
  virtual double nextFrameSeconds() = 0;
  // Forget the time spent since the last frame (after a scene load), so it is not caught up.
  virtual void dropBacklog() {}
  // Whether a frame waits for outside work in flight (a download) before it advances: the
  // simulated clock does, so that such work takes no simulated time; the wall clock never
  // holds a frame.
  virtual bool holdsForOutsideWork() const { return false; }
};

class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(double framesPerSecond = 60) : step_(1.0 / framesPerSecond) {}
  double nextFrameSeconds() override { return step_; }
  double step() const { return step_; }
  void setStep(double seconds) { step_ = seconds; }
  bool holdsForOutsideWork() const override { return holds_; }
  // Frames go on while outside work runs, as in the window: for tests of what the player sees
  // meanwhile.
  void setHoldsForOutsideWork(bool holds) { holds_ = holds; }

 private:
  double step_;
  bool holds_ = true;
};

class RealClock final : public Clock {
 public:
  // rate < 1 plays the game slower than the wall clock: a tester's aid for reaching decisions in
  // the window at a human's pace when each decision takes the tester seconds.
  explicit RealClock(double rate = 1) : rate_(rate) {}
  double nextFrameSeconds() override;
  void dropBacklog() override { started_ = false; }

 private:
  std::chrono::steady_clock::time_point last_{};
  double rate_;
  bool started_ = false;
};

}  // namespace wr
