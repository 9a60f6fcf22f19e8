#pragma once
// The next step of the job in a few words, under the crane's controls: drive to the green zone,
// stop in it, turn the crane to the sand (or the dumper), hold SAND. It follows the race's phase,
// the active zone and the sand button, and says nothing outside the race (countdown, end).
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class TextLabel;
class Image;
class RaceController;
class CraneJob;

class MissionHint : public Component {
 public:
  TextLabel* hintText = nullptr;  // scene: the label the hint is written to
  Image* plate = nullptr;         // scene, optional: backing plate, shown with a hint only

  // What the player faces at one moment.
  struct Situation {
    bool racing = false;           // the clock runs and the race is undecided
    int missionPart = 0;           // the race controller's phase
    bool zoneEntered = false;      // the vehicle is inside the active zone, its timer running
    bool outOfReach = false;       // ... but stopped too far for the crane to reach the load
    bool stepDone = false;         // this phase's pick (odd) or delivery (even) is done
    bool sandButtonShown = false;  // the crane is over the sand and its button is up
  };
  static std::string_view HintFor(const Situation& s);

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<MissionHint>& f);

 private:
  Situation situation();

  RaceController* raceController = nullptr;
  CraneJob* crane = nullptr;  // on the player's vehicle, once it exists
};

}  // namespace wr
