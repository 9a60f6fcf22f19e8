// The window's pace on made-up times: a quick frame waits for its slot, a frame a little late is
// caught up with, one more than a period late starts the schedule over, a display that holds
// the swaps sets the pace alone, and a swap that finishes the drawing counts as the frame's cost.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_pacer.h"

namespace wr {
namespace {

using Clock = FramePacer::Clock;
constexpr double kPeriodMs = 1000.0 / 60.0;

Clock::duration ms(double v) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(v));
}
double toMs(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(FramePacer, WaitsForTheSlotCatchesUpALittleStartsOverWhenFarBehindAndLetsVsyncPace) {
  struct Frame {
    double workMs, swapMs;
    bool drawingWasDone = true;  // before the swap began
  };
  const struct Case {
    const char* what;
    std::vector<Frame> frames;
    double waitMs;  // after the last frame's swap, until the next frame starts
    double costMs;  // of the last frame
  } cases[] = {
      {"a quick frame waits for the end of its period", {{5, 0}}, kPeriodMs - 5, 5},
      {"a frame late by less than a period is caught up: the next starts at once", {{5, 0}, {25, 0}}, 0, 25},
      {"and the one after it is back on the schedule", {{5, 0}, {25, 0}, {5, 0}}, 3 * kPeriodMs - (kPeriodMs + 25 + 5),
       5},
      {"a frame more than a period late starts the schedule over", {{5, 0}, {40, 0}, {5, 0}}, kPeriodMs - 5, 5},
      {"two held swaps are not yet the display's pace", {{2, 10}, {2, 10}}, kPeriodMs - 12, 2},
      {"three held swaps of four: the swap paces alone", {{2, 10}, {2, 10}, {2, 10}}, 0, 2},
      {"long swaps that finish the drawing are the frame's cost, and the loop keeps its own pace",
       {{2, 10, false}, {2, 10, false}, {2, 10, false}}, kPeriodMs - 12, 12},
      {"a swap finishing late drawing is late work: caught up with", {{2, 0}, {2, 20, false}}, 0, 22},
  };
  for (const Case& c : cases) {
    const Clock::time_point origin{};
    FramePacer pacer(kPeriodMs / 1000, origin);
    Clock::time_point now = origin, next = origin, shownAt = origin;
    for (const Frame& f : c.frames) {
      now = std::max(now, next);  // the wait the window does
      pacer.frameStarts(now);
      now += ms(f.workMs);
      pacer.drawn(now);
      now += ms(f.swapMs);
      next = pacer.shown(now, f.drawingWasDone);
      shownAt = now;
    }
    EXPECT_NEAR(std::max(0.0, toMs(next - shownAt)), c.waitMs, 0.01) << c.what;
    EXPECT_NEAR(pacer.last().workSeconds * 1e3, c.frames.back().workMs, 1e-6) << c.what;
    EXPECT_NEAR(pacer.last().swapSeconds * 1e3, c.frames.back().swapMs, 1e-6) << c.what;
    EXPECT_NEAR(pacer.last().costSeconds * 1e3, c.costMs, 1e-6) << c.what;
  }
}

TEST(FramePacer, AfterAPauseTheScheduleAndTheIntervalStartAgain) {
  const Clock::time_point origin{};
  FramePacer pacer(kPeriodMs / 1000, origin);
  pacer.frameStarts(origin);
  pacer.drawn(origin + ms(5));
  pacer.shown(origin + ms(5), true);
  // Minimised for ten seconds: no catching up with the frames it did not show.
  const Clock::time_point back = origin + ms(10000);
  pacer.restart(back);
  pacer.frameStarts(back);
  pacer.drawn(back + ms(4));
  const Clock::time_point next = pacer.shown(back + ms(4), true);
  EXPECT_NEAR(toMs(next - back), kPeriodMs, 0.01);
  EXPECT_NEAR(pacer.last().intervalSeconds * 1e3, 4, 1e-6) << "measured from the restart, not the last frame before it";
}

}  // namespace
}  // namespace wr
