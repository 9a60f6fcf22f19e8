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
  if (settle_ > 0) {
    --settle_;
    return;
  }
  const double budget = settings_.budgetSeconds;
  const int last = static_cast<int>(kSteps.size()) - 1;
  if (workSeconds > budget * settings_.lateShare) {
    fast_ = 0;
    if (++late_ >= settings_.lateFrames && step_ < last) {
      ++step_;
      late_ = 0;
      settle_ = settings_.settleFrames;
    }
    return;
  }
  late_ = std::max(late_ - 1, 0);
  if (step_ == 0) return;
  // The scene's share of the work grows with its pixels; taking the whole frame as growing so
  // overestimates the cost above, which only makes raising more careful.
  const double grow = kSteps[static_cast<std::size_t>(step_ - 1)] / kSteps[static_cast<std::size_t>(step_)];
  if (workSeconds * grow * grow < budget * settings_.raiseShare) {
    if (++fast_ >= settings_.fastFrames) {
      --step_;
      fast_ = 0;
      settle_ = settings_.settleFrames;
    }
  } else {
    fast_ = 0;
  }
}

}  // namespace wr
