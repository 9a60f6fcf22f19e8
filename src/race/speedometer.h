#pragma once
// The vehicle's speed in km/h, shown with the steering controls while the race is undecided.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class TextLabel;
class CanvasGroup;
class RaceController;
class OnScreenDisplay;

class Speedometer : public Component {
 public:
  static constexpr float kKmhPerMetrePerSecond = 3.6f;
  TextLabel* speedText = nullptr;  // scene: "42 km/h"
  CanvasGroup* group = nullptr;    // scene: the speedometer's plate and label, hidden off the road

  // The label for a speed in metres per second.
  static std::string SpeedLabel(float metresPerSecond);

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<Speedometer>& f);

 private:
  RaceController* raceController = nullptr;
  OnScreenDisplay* OSD = nullptr;
};

}  // namespace wr
