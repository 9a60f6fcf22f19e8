#include "platform/render/render_scale.h"

#include <algorithm>

namespace wr {

void RenderScaleController::hold(bool held) {
  held_ = held;
  late_ = fast_ = 0;
  settle_ = settings_.settleFrames;
}

void RenderScaleController::frame(double workSeconds) {
  if (held_ || workSeconds <= 0) return;
  if (wait_ < 0) wait_ = settings_.tryAfterFrames;
  if (settle_ > 0) {
    --settle_;
    return;
  }
  if (trying_ >= 0 && ++trying_ >= settings_.tryFrames) {
    trying_ = -1;  // the step held
    wait_ = settings_.tryAfterFrames;
  }
  const double budget = settings_.budgetSeconds;
  const int last = static_cast<int>(kSteps.size()) - 1;
  if (workSeconds > budget * settings_.lateShare) {
    fast_ = 0;
    ++atStep_;
    // Enough late frames drop a step; at the lowest they still count as a drop would, so
    // that running late there is no stay that earns a try above.
    if (++late_ >= settings_.lateFrames) {
      if (trying_ >= 0) wait_ = std::min(wait_ * 2, settings_.longestWaitFrames);
      trying_ = -1;
      late_ = atStep_ = 0;
      if (step_ < last) {
        ++step_;
        settle_ = settings_.settleFrames;
      }
    }
    return;
  }
  late_ = std::max(late_ - 1, 0);
  if (step_ == 0) return;
  // The scene's share of the work grows with its pixels; taking the whole frame as growing so
  // overestimates the cost above, which only makes raising more careful.
  const double grow = kSteps[static_cast<std::size_t>(step_ - 1)] / kSteps[static_cast<std::size_t>(step_)];
  const bool fitsAbove = workSeconds * grow * grow < budget * settings_.raiseShare;
  fast_ = fitsAbove ? fast_ + 1 : 0;
  ++atStep_;
  const bool tryAbove = trying_ < 0 && atStep_ >= wait_;
  if (fast_ >= settings_.fastFrames || tryAbove) {
    if (tryAbove && fast_ < settings_.fastFrames) trying_ = 0;
    --step_;
    fast_ = atStep_ = 0;
    settle_ = settings_.settleFrames;
  }
}

}  // namespace wr
