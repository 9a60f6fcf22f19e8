#pragma once
// The window's pace: 60 frames a second, held by the display where its vsync holds the swap,
// else by the loop sleeping until the next frame is due. Nothing waits for the GPU on the way:
// the swap is where a driver finishes the frame's drawing, so each frame is measured in three
// parts: its work (from its start to the end of its commands), the swap (the rest of the drawing,
// or the display holding it) and the interval from the previous frame's swap. The times come
// from the caller, so the decisions can be tested with made-up ones.
#include <chrono>

namespace wr {

struct FrameTimes {
  double workSeconds = 0;      // start of the frame to the end of its commands, before the swap
  double swapSeconds = 0;      // time spent in the swap
  double intervalSeconds = 0;  // previous frame's swap to this one's
  // What the frame itself cost: its work and the swap, unless the display held that swap (its
  // drawing was already done when the swap began); what the quality and the scene's scale
  // are judged by.
  double costSeconds = 0;
};

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(double frameSeconds, Clock::time_point now);

  void frameStarts(Clock::time_point now) { start_ = now; }
  void drawn(Clock::time_point now) { drawnAt_ = now; }
  // The swap returned at `now`; `drawingWasDone` says whether the frame's drawing had finished
  // before the swap began, so that a long swap was the display holding it rather than the
  // driver drawing. Measures the frame and returns when the next one starts. With vsync (three
  // of the last four swaps held by the display) that is now, since the next swap waits for the
  // display again and a sleep on top would miss its refreshes. A frame that ran more than a
  // period late starts the schedule over at now, rather than rushing the following frames to
  // catch up.
  Clock::time_point shown(Clock::time_point now, bool drawingWasDone);
  // After a stretch without frames (the window minimised): the schedule starts over at `now`.
  void restart(Clock::time_point now);

  const FrameTimes& last() const { return last_; }

  // Sleeps until `until`. A sleep that wakes a little late costs that frame a little of its
  // slot, which the schedule takes back from the next one; spinning instead would keep a core
  // busy for nothing.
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
