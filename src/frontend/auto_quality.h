#pragma once
// The graphics quality the game picks for itself: while the menu shows, frames are measured at
// the high level and then lower ones, and the highest level whose frames hold 60 a second is
// kept under "QualitySettings". One start's measurement can be thrown by a busy machine, so the
// choice stays open ("QualityMeasures" counts what each start chose) and later starts measure
// again until two measurements agree; only then is it kept for good. Frames under an
// interstitial are not measured: the level's warm-up starts again once it closes. A choice
// in the options settles it at once and is never measured over, nor is a settled choice; a
// choice made in the options during the measurement ends it. Where nothing measures frame times
// (the headless runs) the level is left alone and nothing is stored, so those runs stay the
// same on every machine.
#include <array>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class MenuAdverts;

// The open choice's record: how many starts' measurements chose each level, as the decimal
// digits of one stored number (hundreds for level 2, tens for 1, ones for 0); 0 when settled.
struct QualityMeasures {
  std::array<int, 3> chose{};

  static QualityMeasures fromStored(int value);
  int stored() const;
};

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
  bool choiceSettled() const;
  bool advertOnScreen() const;
  void finish();
  void measure(int level);
  void chose(int level);

  int level_ = 2;
  int skip_ = 0;
  int levelBefore_ = -1;  // the open choice's level at begin, given back if the menu is left mid-measurement
  bool done_ = true;
  Engine* engine_ = nullptr;
  std::vector<MenuAdverts*> adverts_;
  std::vector<double> samples_;
};

}  // namespace wr
