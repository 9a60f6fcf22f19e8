#pragma once
// The graphics quality of a first start: while the menu shows, frames are measured at the high
// level and then lower ones, and the highest level whose frames hold 60 a second is kept under
// "QualitySettings". A stored value is the player's (or an earlier start's) choice and is never
// measured over; a choice made in the options during the measurement ends it. Where nothing
// measures frame times (the headless runs) the level is left alone and nothing is stored, so
// those runs stay the same on every machine.
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class AutoQuality : public Component {
 public:
  int warmupFrames = 20;     // frames not counted after each change of level
  int sampleFrames = 60;     // frames measured at each level
  float budgetShare = 0.8f;  // of a 60 Hz frame: the headroom left for the race's heavier scenes

  ~AutoQuality() override;
  void begin() override;
  void frameTick() override;
  // The level measuring stands at, -1 once it is over or was never needed.
  int measuringLevel() const { return done_ ? -1 : level_; }

  static void describe(ComponentFields<AutoQuality>& f);

 private:
  void finish();
  void measure(int level);

  int level_ = 2;
  int skip_ = 0;
  bool done_ = true;
  Engine* engine_ = nullptr;
  std::vector<double> samples_;
};

}  // namespace wr
