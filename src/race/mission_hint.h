#pragma once
// The next step of the job in a few words, under the crane's controls: drive to the green zone,
// stop in it, turn the crane to the sand, hold SAND, carry the sand to the dumper; with the third
// load, that the refuelling follows. It follows the race's phase, the active zone and the sand
// button, and says nothing else outside the race (countdown, end). The first time the crane is
// needed, the crane's title says which button turns it which way.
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
  TextLabel* craneTitle = nullptr;  // scene, optional: the crane plate's title, or the turning tip

  // What the player faces at one moment.
  struct Situation {
    bool racing = false;           // the clock runs and the race is undecided
    int missionPart = 0;           // the race controller's phase
    bool zoneEntered = false;      // the vehicle is inside the active zone, its timer running
    bool outOfReach = false;       // ... but stopped too far for the crane to reach the load
    bool stepDone = false;         // this phase's pick (odd) or delivery (even) is done
    bool sandButtonShown = false;  // the crane is over the sand and its button is up
    bool refuelNext = false;       // the third load is in and the refuelling has not begun
  };
  static std::string_view HintFor(const Situation& s);
  // The crane plate's title: which button turns which way until the crane first reaches the sand.
  static std::string_view CraneTitleFor(const Situation& s);

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<MissionHint>& f);

 private:
  Situation situation();

  RaceController* raceController = nullptr;
  CraneJob* crane = nullptr;  // on the player's vehicle, once it exists
  bool refuellingSeen = false;  // the mini-game has started: the announcement is done
};

}  // namespace wr
