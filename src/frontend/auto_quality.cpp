#include "frontend/auto_quality.h"

#include <algorithm>
#include <string>

#include "frontend/menu_adverts.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"

namespace wr {

namespace {
constexpr const char* kKey = "QualitySettings";
// Written by the game controller too: a choice in the options sets it to 0.
constexpr const char* kMeasuresKey = "QualityMeasures";
constexpr double kFrameSeconds = 1.0 / 60.0;
}  // namespace

QualityMeasures QualityMeasures::fromStored(int value) {
  QualityMeasures m;
  if (value <= 0) return m;
  for (int& count : m.chose) {
    count = value % 10;
    value /= 10;
  }
  return m;
}

int QualityMeasures::stored() const { return chose[0] + 10 * chose[1] + 100 * chose[2]; }


AutoQuality::~AutoQuality() {
  // Left mid-measurement (the scene changed): the next screen with one starts over, and an open
  // choice from an earlier start is what the game plays at until then.
  if (done_ || !engine_) return;
  engine_->renderer().holdRenderScale(false);
  if (levelBefore_ >= 0) engine_->setQualityLevel(levelBefore_);
}

// A stored level with nothing left to measure: the player's, or one two measurements agreed on.
bool AutoQuality::choiceSettled() const {
  return engine_->prefs().hasKey(kKey) && engine_->prefs().getInt(kMeasuresKey, 0) <= 0;
}

bool AutoQuality::advertOnScreen() const {
  return std::any_of(adverts_.begin(), adverts_.end(), [](const MenuAdverts* a) { return a->advertOnScreen(); });
}

void AutoQuality::begin() {
  engine_ = &engine();
  if (choiceSettled()) return;
  if (!engine_->renderer().measuresFrameTime()) {
    engine_->log().info("AutoQuality", "no frame times to measure: the quality level stays as it is");
    return;
  }
  if (engine_->prefs().hasKey(kKey)) levelBefore_ = engine_->qualityLevel();
  adverts_ = scene().findComponents<MenuAdverts>();
  done_ = false;
  samples_.reserve(static_cast<std::size_t>(std::max(sampleFrames, 1)));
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
  if (choiceSettled()) {
    engine_->log().info("AutoQuality", "the player chose a quality level: measuring stops");
    finish();
    return;
  }
  // An advert's frames are not the menu's; the ones right after it are not settled yet either.
  if (advertOnScreen()) {
    skip_ = std::max(warmupFrames, 0);
    return;
  }
  const double seconds = engine_->renderer().lastFrameSeconds();
  if (seconds <= 0) return;
  if (skip_ > 0) {
    --skip_;
    return;
  }
  samples_.push_back(seconds);
  if (static_cast<int>(samples_.size()) < std::max(sampleFrames, 1)) return;
  auto mid = samples_.begin() + static_cast<std::ptrdiff_t>(samples_.size() / 2);
  std::nth_element(samples_.begin(), mid, samples_.end());
  const double median = *mid;
  engine_->log().info("AutoQuality", "quality " + std::to_string(level_) + ": median frame " +
                                         std::to_string(median * 1e3) + " ms");
  if (median > kFrameSeconds * budgetShare && level_ > 0) {
    measure(level_ - 1);
    return;
  }
  chose(level_);
}

void AutoQuality::chose(int level) {
  PreferenceStore& prefs = engine_->prefs();
  QualityMeasures measures = QualityMeasures::fromStored(prefs.getInt(kMeasuresKey, 0));
  // With three levels, the fourth start at the latest agrees with an earlier one.
  const bool agreed = ++measures.chose[static_cast<std::size_t>(level)] >= 2;
  engine_->setQualityLevel(level);
  prefs.setAll({{kKey, level}, {kMeasuresKey, agreed ? 0 : measures.stored()}});
  engine_->log().info("AutoQuality", "quality level " + std::to_string(level) +
                                         (agreed ? " chosen: two measurements agree" : " chosen for now: the next start measures again"));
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
