#pragma once
// The simulator's `--autopilot` (also the window's, the tests' and the benchmarks'): plays a race
// as a player would, through the same named axes ("Horizontal", "Vertical", "Jump") and the
// on-screen controls of the HUD. It drives to the zone the finish marker points at, through the
// yard's entrance when the zone lies in the yard (along the level's streets from the start to
// the yard, where the level marks them), lined up with the zone, stops in it, swings the
// crane over the sand and holds the sand button, drives on, presses continue after the third
// load, refuels and sprays, and closes any advert that covers the screen. Outside a race it
// does nothing.
//
// Everything it looks at is found once, when a scene lands (and the advert when it appears); a
// frame only reads those objects, as a player only looks at the screen.
//
// In traffic it keeps its distance behind a car ahead in its way, matching its speed, and stops
// short of a crossing that a car is about to cross; it does not overtake, but a car that has
// held it up for a few seconds at a standstill it nudges, which sends the car back to its last
// saved spot (the traffic's respawn), as a player would; so too when a stream of cars crossing
// its way and passing in front of it holds it up as long.
//
// The novice acts on what it saw 0.3 s ago, so it stops past the zone and comes back; it
// steers with a wobble and keeps an uneven speed, below the expert's, both drawn from a
// generator seeded from the engine's, so a run stays a function of its seed.
#include <array>
#include <string>
#include <vector>

#include "autopilot/autopilot_settings.h"
#include "autopilot/traffic_gap.h"
#include "cameras/player_route.h"
#include "autopilot/yard_entrance.h"
#include "platform/math.h"
#include "platform/random.h"

namespace wr {

class Engine;
class Scene;
class SceneObject;
class PressTarget;
class Button;
class RaceController;
class OnScreenDisplay;
class LookAtTarget;
class CraneControl;
class CarController;
class Transform;
class RigidBody;

class Autopilot {
 public:
  explicit Autopilot(Engine& engine, AutopilotSettings settings = {});
  // Called before each frame.
  void beforeFrame();
  int refuelActions() const { return refuelActions_; }

 private:
  // An on-screen control: its object and the press targets on it ("Left" and "Right" carry two).
  struct Control {
    SceneObject* object = nullptr;
    std::array<PressTarget*, 4> targets{};
    int count = 0;
    Button* button = nullptr;
    bool held = false;
  };

  // What the driving and the crane call for in a frame: the expert does it at once, the
  // novice a reaction time later.
  struct Decision {
    float horizontal = 0, vertical = 0, handbrake = 0;
    int craneTurn = 0;  // -1 "Left", 1 "Right"
    bool sand = false;
  };
  static constexpr double kNoviceReaction = 0.3;

  bool novice() const { return settings_.skill == AutopilotSettings::Skill::Novice; }
  void land(Scene& scene);
  void watchForAdvert(Scene& scene);
  void drive();
  void operateCrane();
  // Turns the crane towards the sand until it points within `within` degrees of it.
  void swingCrane(const SceneObject* sand, float within);
  void hold(Control& control, bool on);
  bool tap(Control& control);
  void setAxes(float horizontal, float vertical, float handbrake);
  // The driving's and the crane's controls, through the novice's delay when it plays.
  void driveAxes(float horizontal, float vertical, float handbrake);
  void turnCrane(int turn);
  void holdSand(bool on);
  // The novice: the decision of a reaction time ago, and fresh wobble for its wheel and pedal.
  void actLate(double now);
  void wander(double now);
  Vec3 approachPoint(const Vec3& position, const Vec3& forward, const SceneObject& zone) const;
  // On the road to the yard, a point ahead clear of what stands in the way to `aim` (crates,
  // barrier blocks), as a player sees them coming; `aim` itself when the way is free.
  Vec3 clearOfObstacles(const Vec3& position, const Vec3& aim, float speed) const;
  // How far the vehicle's width can go along `direction`, up to `reach`, before a fixed obstacle.
  float freeDistance(const Vec3& position, const Vec3& direction, float reach) const;
  // The speed (mph) the traffic allows: behind a car in the way, and short of a car about to cross.
  float trafficSpeed(const Vec3& position, const Vec3& forward, float speed, double now);

  Engine& engine_;
  AutopilotSettings settings_;
  Scene* scene_ = nullptr;

  // Found when the scene lands.
  RaceController* race_ = nullptr;
  OnScreenDisplay* osd_ = nullptr;
  LookAtTarget* marker_ = nullptr;
  CarController* car_ = nullptr;
  RigidBody* body_ = nullptr;
  SceneObject* carObject_ = nullptr;
  CraneControl* crane_ = nullptr;
  SceneObject* craneReach_ = nullptr;
  SceneObject* mainSand_ = nullptr;
  SceneObject* sandContainer_ = nullptr;
  YardEntrance yard_;  // found from the barriers and the mission's zones
  std::vector<const RigidBody*> traffic_;  // the traffic cars' bodies (roots tagged "Enemy")
  struct GiveWayLine {
    const Transform* transform;
    Vec3 half;  // half the volume's size, in its own frame
  };
  std::vector<GiveWayLine> giveWayLines_;
  std::vector<TrafficCarSeen> trafficSeen_;  // this frame's look at them, kept to reuse its room
  double heldSince_ = -1;      // standing still for traffic (ahead or crossing) since this real time
  double pushOnUntil_ = -1;    // held too long: ignoring the car ahead until this real time
  PlayerRoute route_;  // the level's streets from the start to the yard
  Control left_, right_, sand_, water_, refuel_, continue_, adClose_;
  SceneObject* advert_ = nullptr;
  std::size_t rootsSeen_ = 0;

  double continueSeen_ = -1;  // real time the continue button appeared
  double adSeen_ = -1;
  double lastRefuel_ = -1;
  int refuelActions_ = 0;
  double reverseUntil_ = -1;    // backing up until this real time
  float reverseSteer_ = 0;
  bool backingOff_ = false;     // this reverse backs away from an obstacle ahead
  bool reversePull_ = false;    // the backward pedal was last pressed at a standstill or backing up
  double stuckSince_ = -1;      // pressing on without moving since
  bool brakedForReverse_ = false;  // the backward pedal of this reverse has braked a forward roll

  // The novice's.
  Random noise_;
  Decision decision_;
  struct Seen {
    double at = 0;
    Decision decision;
  };
  std::array<Seen, 256> seen_{};  // a ring of the last frames' decisions
  std::size_t seenCount_ = 0;
  std::size_t seenNext_ = 0;
  double nextWobble_ = -1;
  float steerWobble_ = 0, steerWobbleTarget_ = 0;
  float speedFactor_ = 1;
};

}  // namespace wr
