#pragma once
// The simulator's `--autopilot`: plays a race as a player would, through the same named axes
// ("Horizontal", "Vertical", "Jump") and the on-screen controls of the HUD. It drives to the
// zone the finish marker points at, stops in it, swings the crane over the sand and holds the
// sand button, drives on, presses continue after the third load, refuels and sprays, and
// closes any advert that covers the screen. Outside a race it does nothing.
#include <string>

namespace wr {

class Engine;
class Scene;
class SceneObject;

class Autopilot {
 public:
  explicit Autopilot(Engine& engine);
  // Called before each frame.
  void beforeFrame();
  int refuelActions() const { return refuelActions_; }

 private:
  void reset();
  void drive(Scene& scene);
  void operateCrane(Scene& scene);
  void hold(Scene& scene, const std::string& control, bool on);
  bool tap(Scene& scene, const std::string& object);
  void setAxes(float horizontal, float vertical, float handbrake);

  Engine& engine_;
  Scene* scene_ = nullptr;
  double sceneStart_ = 0;
  double continueSeen_ = -1;  // real time the continue button appeared
  double adSeen_ = -1;
  double lastRefuel_ = -1;
  int refuelActions_ = 0;
  int craneTurn_ = 1;           // +1 "Right", -1 "Left"; flipped when the turn goes the wrong way
  float lastCraneError_ = 1e9f;
  int cranePart_ = -1;          // mission phase the crane is working on
  bool holdingSand_ = false;
  double reverseUntil_ = -1;  // backing up until this real time
  double stuckSince_ = -1;    // pressing on without moving since
};

}  // namespace wr
