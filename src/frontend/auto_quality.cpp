/*
 * Works as a small state machine driven by frameTick. begin decides whether to measure at all,
 * measure starts a round at one level, and a full set of samples either starts a round one level
 * lower or stores the result. finish ends the run and releases the render scale.
 */
#include "frontend/auto_quality.h"

#include <algorithm>
#include <string>

#include "platform/engine.h"
#include "platform/preference_store.h"

namespace wr {

namespace {
constexpr const char* kKey = "QualitySettings";
constexpr double kFrameSeconds = 1.0 / 60.0;
}  // namespace

AutoQuality::~AutoQuality() {
  // Left mid-measurement (the scene changed): the next screen with one starts over.
  if (!done_ && engine_) engine_->renderer().holdRenderScale(false);
}

void AutoQuality::begin() {
  engine_ = &engine();
  if (engine_->prefs().hasKey(kKey)) return;
  if (!engine_->renderer().measuresFrameTime()) {
    engine_->log().info("AutoQuality", "no frame times to measure: the quality level stays as it is");
    return;
  }
  // done_ starts out true, so frameTick stays idle unless begin gets this far.
  done_ = false;
  samples_.reserve(static_cast<std::size_t>(std::max(sampleFrames, 1)));
  // Every way out has to release this hold: finish does, and so does the destructor when a run is
  // cut short.
  engine_->renderer().holdRenderScale(true);
  measure(2);
}

void AutoQuality::measure(int level) {
  level_ = level;
  engine_->setQualityLevel(level);
  samples_.clear();
  skip_ = std::max(warmupFrames, 0);
}

void AutoQuality::frameTick() {
  if (done_) return;
  // The key was absent at begin and is written here only just before finish, so finding it now
  // means it was set elsewhere.
  if (engine_->prefs().hasKey(kKey)) {
    engine_->log().info("AutoQuality", "the player chose a quality level: measuring stops");
    finish();
    return;
  }
  const double seconds = engine_->renderer().lastFrameSeconds();
  // A frame without a time uses up neither warm-up nor samples.
  if (seconds <= 0) return;
  if (skip_ > 0) {
    --skip_;
    return;
  }
  samples_.push_back(seconds);
  if (static_cast<int>(samples_.size()) < std::max(sampleFrames, 1)) return;
  auto mid = samples_.begin() + static_cast<std::ptrdiff_t>(samples_.size() / 2);
  // The median keeps a few slow frames from deciding the level; of 60 samples it takes the one at
  // index 30 in sorted order.
  std::nth_element(samples_.begin(), mid, samples_.end());
  const double median = *mid;
  engine_->log().info("AutoQuality", "quality " + std::to_string(level_) + ": median frame " +
                                         std::to_string(median * 1e3) + " ms");
  // With a share of 0.8 the limit is 13.3 ms, so a median of 14 ms at level 2 moves on to level 1.
  // Level 0 is kept however slow it is.
  if (median > kFrameSeconds * budgetShare && level_ > 0) {
    measure(level_ - 1);
    return;
  }
  engine_->setQualityLevel(level_);
  engine_->prefs().setInt(kKey, level_);
  engine_->log().info("AutoQuality", "quality level " + std::to_string(level_) + " chosen");
  finish();
}

void AutoQuality::finish() {
  done_ = true;
  engine_->renderer().holdRenderScale(false);
}

void AutoQuality::describe(ComponentFields<AutoQuality>& f) {
  f.field("warmupFrames", &AutoQuality::warmupFrames)
      .field("sampleFrames", &AutoQuality::sampleFrames)
      .field("budgetShare", &AutoQuality::budgetShare);
}

}  // namespace wr
