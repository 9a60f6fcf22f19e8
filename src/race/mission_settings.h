#pragma once
// A level's mission: its briefing and its time limit. Each mission object carries one; the race
// takes the one of the mission that is active.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class MissionSettings : public Component {
 public:
  std::string missionText = "Car accident! The cars are on fire! Let's go!";  // briefing before the start
  float missionTime = 90;  // time limit, real seconds of the race clock

  static void describe(ComponentFields<MissionSettings>& f) {
    f.field("missionText", &MissionSettings::missionText).field("missionTime", &MissionSettings::missionTime);
  }
};

}  // namespace wr
