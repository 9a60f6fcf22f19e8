#include "platform/scene_fade.h"

#include <algorithm>
#include <cmath>

namespace wr {

namespace {
// A fade length is a finite number of seconds, at most a few; anything else means none.
float length(float seconds) { return std::isfinite(seconds) ? std::clamp(seconds, 0.0f, 5.0f) : 0.0f; }
// Within a microsecond counts as reached: sums of frame lengths are not exact.
constexpr double kSlack = 1e-6;
}  // namespace

SceneFade::SceneFade(float outSeconds, float inSeconds) : outSeconds_(length(outSeconds)), inSeconds_(length(inSeconds)) {}

void SceneFade::loadRequested(double now) {
  if (!fadesOut() || phase_ == Phase::Out) return;
  // Coming in from black still: go back out from where the screen is, not from clear.
  const double already = phase_ == Phase::In ? double(blackness(now)) * outSeconds_ : 0.0;
  phase_ = Phase::Out;
  since_ = now - already;
}

bool SceneFade::mayLand(double now) const {
  return phase_ != Phase::Out || now - since_ + kSlack >= outSeconds_;
}

void SceneFade::landed(double now) {
  phase_ = inSeconds_ > 0 ? Phase::In : Phase::Clear;
  since_ = now;
}

float SceneFade::blackness(double now) const {
  const double t = now - since_;
  switch (phase_) {
    case Phase::Out:
      return float(std::clamp(t / outSeconds_, 0.0, 1.0));
    case Phase::In:
      return t + kSlack >= inSeconds_ ? 0.0f : float(std::clamp(1 - t / inSeconds_, 0.0, 1.0));
    case Phase::Clear:
      break;
  }
  return 0;
}

}  // namespace wr
