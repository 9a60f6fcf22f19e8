#pragma once
// The window's pace: 60 frames a second, held by the display where its vsync holds the swap,
// else by the loop itself. Each frame is measured in three parts: its work (from its start to
// the end of its drawing), the swap (where the display may hold it) and the interval from the
// previous frame's swap. The times come from the caller, so the decisions can be tested with
// made-up ones.
#include <chrono>

namespace wr {

struct FrameTimes {
  double workSeconds = 0;      // start of the frame to the end of its drawing, before the swap
  double swapSeconds = 0;      // time spent in the swap
  double intervalSeconds = 0;  // previous frame's swap to this one's
};

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(double frameSeconds, Clock::time_point now);

  void frameStarts(Clock::time_point now) { start_ = now; }
  void drawn(Clock::time_point now) { drawnAt_ = now; }
  // The swap returned at `now`: measures the frame and returns when the next one starts. With
  // vsync (three of the last four swaps held by the display) that is now, since the next swap
  // waits for the display again and a sleep on top would miss its refreshes. A frame that ran
  // more than a period late starts the schedule over at now, rather than rushing the following
  // frames to catch up.
  Clock::time_point shown(Clock::time_point now);
  // After a stretch without frames (the window minimised): the schedule starts over at `now`.
  void restart(Clock::time_point now);

  const FrameTimes& last() const { return last_; }

  // Waits until `until`: the scheduler's sleep can wake late by more than a millisecond on a
  // busy machine, so the last stretch is spent yielding instead.
  static void waitUntil(Clock::time_point until);

 private:
  double frameSeconds_;
  Clock::duration period_;
  Clock::time_point next_;       // when the next frame is due
  Clock::time_point lastShown_;  // the previous frame's swap
  Clock::time_point start_, drawnAt_;
  unsigned pacedSwaps_ = 0;  // of the last four frames, which the display held in the swap (bit per frame)
  FrameTimes last_;
};

}  // namespace wr
