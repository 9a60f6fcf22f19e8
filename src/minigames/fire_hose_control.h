#pragma once
// The fire hose of the refuelling mini-game: turned by the "Left" and "Right" axis controls (the
// sum of their values in degrees per frame), a spinning part, and the water button passed on
// to the Hose. In a race the hose answers only while the mini-game runs: the crane shares the
// "Left" and "Right" controls during the race.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class RaceController;
class TouchAxisControl;
class TouchButtonControl;

class FireHoseControl : public Component {
 public:
  SceneObject* waterParticles = nullptr;  // the object carrying the Hose
  SceneObject* body = nullptr;            // spins at 40 degrees per second of game time

  void created() override;
  void begin() override;
  void frameTick() override;
  // Turns this object about its own vertical axis, in degrees.
  void RotateHose(float horizontal);
  static void describe(ComponentFields<FireHoseControl>& f);

 private:
  void findControls();

  TouchAxisControl* leftInput = nullptr;   // on "Left"
  TouchAxisControl* rightInput = nullptr;  // on "Right"
  TouchButtonControl* waterButton = nullptr;
  RaceController* raceController = nullptr;  // none outside a race: the hose always answers
};

}  // namespace wr
