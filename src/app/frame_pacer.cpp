#include "app/frame_pacer.h"

#include <bit>
#include <thread>

namespace wr {

FramePacer::FramePacer(double frameSeconds, Clock::time_point now)
    : frameSeconds_(frameSeconds),
      period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds))),
      next_(now),
      lastShown_(now),
      start_(now),
      drawnAt_(now) {}

FramePacer::Clock::time_point FramePacer::shown(Clock::time_point now, bool drawingWasDone) {
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  last_.workSeconds = seconds(drawnAt_ - start_);
  last_.swapSeconds = seconds(now - drawnAt_);
  last_.intervalSeconds = seconds(now - lastShown_);
  lastShown_ = now;
  // A swap of finished drawing that took a quarter of a frame or more was held by the display.
  const bool held = drawingWasDone && last_.swapSeconds > frameSeconds_ * 0.25;
  last_.costSeconds = held ? last_.workSeconds : last_.workSeconds + last_.swapSeconds;
  pacedSwaps_ = ((pacedSwaps_ << 1) | (held ? 1u : 0u)) & 0xfu;
  next_ += period_;
  if (std::popcount(pacedSwaps_) >= 3 || now > next_ + period_) next_ = now;
  return next_;
}

void FramePacer::restart(Clock::time_point now) { next_ = lastShown_ = now; }

void FramePacer::waitUntil(Clock::time_point until) {
  if (until > Clock::now()) std::this_thread::sleep_until(until);
}

}  // namespace wr
