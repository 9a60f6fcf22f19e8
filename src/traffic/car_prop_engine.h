#pragma once
// Drives one traffic car round a closed loop of waypoints on the engine's wheel colliders:
// every physics tick it looks ahead with seven rays, steers to the next waypoint unless it is
// avoiding something, drives up to its top speed, brakes when the rays ask for it and now and
// then remembers where to respawn. Barrier contacts make it back up at full lock, leaving the
// road slows it, brake zones cap its speed, and a car stuck off the road, against other traffic
// or against the player's vehicle is put back at its last saved spot and blinks while it passes
// through everything (a countdown that finds the car still moving leaves it, and the next such
// contact starts another).
//
// Speeds are in the traffic's own unit: wheel radius x 6.5973444 x rpm x 60 / 1000 (about
// 1.05 km/h, or 3.78 per metre a second). Angles are degrees, torques N m per wheel.
//
// Templates (assets/prefabs/):
//   traffic_car.json     a small hatchback, the base of the others: RigidBody, CarPropEngine,
//                        four WheelColliders (WheelFL, WheelFR, WheelRL, WheelRR), visible
//                        wheels spinning by GeneralRotation (WheelMeshFL ... WheelMeshRR), a solid
//                        "Body" box and a trigger "Shell" round it reaching just below the tyres
//   traffic_van.json     a taller, heavier and slower delivery van
//   traffic_pickup.json  a long pickup with an open bed
// The root, its Body and its Shell carry the tag "Enemy", so that traffic cars touching each
// other start their respawn countdowns. The solid Body lives on kTrafficBodyLayer, which takes
// part in no trigger contact: only the Shell meets road, barrier, zone and terrain volumes, so
// that one road exit is one exit (every exit divides the top speed by 3).
//
// A copy placed in a scene sets, on its CarPropEngine:
//   "path"            the object whose descendants are the loop's waypoints, in hierarchy order
//                     (a car passes a waypoint within 8 units, so waypoints lie well over 8 apart);
//   "currentNode"     the first waypoint to head for: the next one ahead of where the copy
//                     stands (0 unless set; a value outside the route counts as 0);
// and may set "maxSpeed" (60 in the templates' car, about 16 m/s; van 50, pickup 55),
// "topSpeedSpread" (0.1 in the templates: each car's top speed drawn up to 10 % above that, so
// the cars of one loop catch each other up and bunch; not in the menu's town. At 0.2 a fast car
// stuck behind a slow one in a narrow street can bounce between barriers for good),
// "controlsEnabled" (true in the templates), "maxMotorTorque", "maxBrakeTorque", the sensor
// geometry and "layerMask". Place a copy about 0.5 above the ground, facing along its loop.
//
// What the level must give it: road volumes tagged "Circuit", best one trigger per loop (a
// MeshCollider sheet that the Shell cuts through), since every exit from one counts as leaving
// the road even when another overlaps it; barriers tagged "CircuitBarrier", taller than the rays
// (they run about 0.6 above the ground); the ground off the road tagged "Terrain"; speed-limit
// zones tagged "BrakeZone" with a MaxSpeedLimiter on the same object, best spanning a whole
// curve (leaving a zone gives the begin top speed back). The templates' layerMask is
// 1 << kRayIgnoredLayer: brake zones, finish zones and other trigger volumes that are not
// obstacles belong on that layer, or the rays take them for obstacles. The player's vehicle is
// on a layer the rays see, so a car brakes for it and steers round it as round any obstacle.
// Before a crossing a GiveWayZone holds the car while the crossing is busy; a TrafficKeepOut
// (over the yard) puts a car that touches it back on its road at once.
//
// Behind another vehicle (a traffic car or the player's, going its way or across it) a car keeps
// its distance at every speed down to rest: a ray down its middle looks as far ahead as it needs
// to stop in, and the car brakes when it is closing in faster than it could stop short of
// `queueGap` (and most of a second of its speed), and holds there; it follows in its lane and
// does not swerve round a vehicle going its way. So a queue at a give-way line stands with gaps and never creeps
// into contact. A car held behind a vehicle that stands without itself waiting for anything (a
// parked player, a car stuck against something, two cars waiting for each other) loses patience
// after `queuePatience` real seconds and drives on by the sensors' rules for a while, which
// steers it round or into contact and so to its respawn.
//
// A position is saved only while the car drives along its own loop (near the line between its
// waypoints), never on a road it has strayed onto. A respawn puts the car back only where it is
// clear: at its saved spot when no other vehicle stands within `respawnClearance` of it, else at
// the first clear waypoint of its loop after that spot; with none clear it waits, and tries
// again every physics step.
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class GiveWayZone;
class WheelCollider;
class RigidBody;
class Scene;
struct RaycastHit;

// The layer of a traffic car's solid body collider: it collides with bodies and the ground by
// its root's layer but takes part in no trigger contact (each car sets that on its scene's world).
inline constexpr int kTrafficBodyLayer = 12;
// The layer of trigger volumes that the traffic's rays do not see (the templates' layerMask).
inline constexpr int kRayIgnoredLayer = 2;

class CarPropEngine : public Component {
 public:
  // ---- scene values ----
  Transform* path = nullptr;    // its descendants are the waypoints
  float maxSteerAngle = 45;     // current steer limit; narrowed at speed, +20 while reversing
  float turnSpeed = 5;          // steer easing rate (fraction per game second); +2 while reversing
  WheelCollider* wheelFL = nullptr;
  WheelCollider* wheelFR = nullptr;
  WheelCollider* wheelRL = nullptr;
  WheelCollider* wheelRR = nullptr;
  float maxMotorTorque = 80;    // per wheel, all four drive
  float maxBrakeTorque = 150;   // per rear wheel
  float currentSpeed = 0;       // measured by the last drive step (negative in reverse)
  float maxSpeed = 100;         // current top speed; begin, road and brake zones change it
  Vec3 centerOfMass{0};         // given to the rigid body at begin, car's local frame
  std::vector<SceneObject*> wheels;  // visible wheels, each with a GeneralRotation
  bool isBraking = false;       // written by Sensors each tick
  float sensorLength = 3;       // base length of the sensor rays
  Vec3 frontSensorPosition{0, 0.2f, 0.5f};  // z along forward, y along up; x unused
  float frontSideSensorPosition = 0.2f;     // sideways offset of the two ray origins
  float frontSensorAngle = 30;  // angle of the angled rays
  bool controlsEnabled = false;  // the car drives only while true; only the scene sets it
  unsigned layerMask = 0;       // layers the rays ignore; complemented at begin
  float topSpeedSpread = 0;     // fraction: begin draws the top speed up to this much above maxSpeed (not in the menu)
  float queueGap = 2.8f;        // metres from the sensor point (near the nose) to a vehicle ahead, kept at rest
  float queueBraking = 3;       // m/s^2 of braking the gap is planned with, well inside what the rear brakes give
  float queuePatience = 6;      // real seconds held behind a vehicle that stands for no reason before driving on
  float respawnClearance = 7;   // metres from a respawn point to the middle of any other vehicle

  // ---- run-time state ----
  Scene* thisScene = nullptr;
  std::vector<Transform*> nodes;  // the waypoints in route order
  int currentNode = 0;            // index in nodes of the waypoint being driven to
  bool avoiding = false;          // the sensors own the steer target this tick
  float targetSteerAngle = 0;     // what the front wheels ease toward
  float reverseTimer = 1;         // game seconds of the barrier reaction left
  float reverseDriving = 2.2f;    // game seconds of reverse left
  float originalDrag = 0;
  float originalMaxSpeed = 0;     // maxSpeed at begin, difficulty included
  float originalSteerAngle = 0;
  bool isDrivingBackwards = false;
  bool hasCollided = false;       // a barrier reaction is under way
  bool circuitOut = false;        // the car has left the road volume
  Vec3 currentPosition{0};        // where a respawn puts the car
  Quat currentRotation{0, 0, 0, 0};  // (w, x, y, z); all zero until the first save
  float savePositionTimer = 4;    // real seconds until a save may happen
  int saveCurrentNode = 0;        // currentNode at the last save
  float respawnTimer = 4;         // real seconds of a respawn countdown left
  bool awaitingRespawn = true;    // a respawn is pending or a blink runs; no new one starts
  const GiveWayZone* givingWayAt = nullptr;  // the give-way line the car is at, if any
  bool heldAtLine = false;        // this tick: held at givingWayAt for the traffic crossing
  bool heldInQueue = false;       // this tick: braking or holding for the vehicle ahead
  const CarPropEngine* queuedBehind = nullptr;  // the traffic car ahead it keeps its gap to, if it is one
  float queueWait = 0;            // real seconds held at rest behind a vehicle that stands for no reason
  float queueIgnoredFor = 0;      // real seconds left of driving on past the vehicle ahead after losing patience
  bool respawnWaiting = false;    // a countdown ran out but no respawn point was clear yet

  void created() override;
  void begin() override;
  void physicsTick() override;
  void triggerEnter(Collider& other) override;
  void triggerExit(Collider& other) override;
  void triggerStay(Collider& other) override;

  // The steps of one physics tick, in their order (public so that tests can take them singly).
  void Sensors();
  void ApplySteer();
  void Drive();
  void DriveInverse();
  void CheckWaypointDistance();
  void Braking();
  void LerpToSteerAngle();
  void SavePosition();
  // Brakes (isBraking) when the vehicle ahead is closer than the car could stop short of queueGap.
  void KeepGap();
  // Puts the car at its saved spot and heading, back on its saved waypoint, and starts a blink.
  void PutBack();
  // Where a respawn may put the car now: its saved spot, or else the first waypoint after it
  // that is clear of every other vehicle; false when none is. `node` is the waypoint to head for.
  bool clearRespawnPoint(Vec3& at, int& node) const;
  // Whether this car stands for a reason: held at a give-way line, or queued behind a vehicle
  // that moves or itself stands for a reason (`hops` bounds the look down a queue; a ring of cars
  // waiting for each other is no reason).
  bool waitsForTraffic(int hops = 0) const;

  TimedSequence BeginReverseDriving();
  TimedSequence BeginRespawn();
  TimedSequence BeginBlinking();
  TimedSequence ActivateRespawn();

  static void describe(ComponentFields<CarPropEngine>& f);

 private:
  enum class HitKind { Nothing, Road, Terrain, Obstacle };
  HitKind cast(const Vec3& origin, const Vec3& direction, float length, RaycastHit& hit) const;
  // False (said once in the log) for a car that has no waypoint or lacks a wheel collider.
  bool canDrive();
  void setMotorTorque(float torque);

  bool clearOfVehicles(const Vec3& at) const;
  // Whether the car is near the line between the waypoint it passed last and the one ahead.
  bool onItsLoop() const;

  RigidBody* body_ = nullptr;
  std::vector<const RigidBody*> vehicles_;  // every other traffic car's body and the player's, found at begin
  const RigidBody* playerBody_ = nullptr;
  int countdownsRunning_ = 0;  // BeginRespawn sequences counting down now
  bool saidCannotDrive_ = false;
  bool saidZoneWithoutLimit_ = false;
};

}  // namespace wr
