#include "traffic/car_prop_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cameras/general_rotation.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/preference_store.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene.h"
#include "traffic/give_way_zone.h"
#include "traffic/max_speed_limiter.h"
#include "traffic/traffic_keep_out.h"

namespace wr {

namespace {

constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kBody = "a RigidBody on the car";
// Wheel radius x rpm x this / 1000 gives the traffic's speed unit (2.1 pi and 3.6 pi).
constexpr float kForwardSpeedFactor = 6.5973444f;
constexpr float kReverseSpeedFactor = 11.309733f;
// The traffic's speed unit per metre a second (2.1 pi x 60 / 1000 over 2 pi / 60).
constexpr float kUnitsPerMetreSecond = 3.78f;
// m/s: a vehicle slower than this stands.
constexpr float kStanding = 0.5f;
// Seconds of the car's own speed kept as a gap on top of queueGap, for the step it reacts in and
// for a leader that brakes harder than planned.
constexpr float kFollowMargin = 0.8f;
// Metres from the line between its waypoints within which a car is on its own loop (a lane and a
// half): a spot saved anywhere else, on another road it strayed onto, would put it back there.
constexpr float kOnItsLoop = 4;
// Real seconds a car waits behind the player's vehicle standing in its way.
constexpr float kPlayerPatience = 1.5f;
// Seconds a car that lost its patience drives on past the vehicle ahead.
constexpr float kDriveOnSeconds = 4;

Vec3 flatDirection(const Vec3& v) { return math::normalizeOrZero({v.x, 0, v.z}); }

std::string positionText(const Vec3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

}  // namespace

void CarPropEngine::created() {
  // A traffic car's solid body meets nothing as a trigger: its Shell alone reports the road,
  // barriers, zones and terrain, so that every volume is entered and left once per car. The rule
  // is the scene's world's, set before the car's Body joins it (the Body is a child, created
  // after this).
  PhysicsWorld& world = PhysicsWorld::of(scene());
  for (int layer = 0; layer < 32; ++layer) world.setLayerCollision(kTrafficBodyLayer, layer, false);
}

void CarPropEngine::begin() {
  thisScene = &scene();
  maxSpeed += engine().prefs().getFloat("DifficultyIncrease", 0);
  // Each car its own pace, from the run's seeded generator, so that cars catch each other up in
  // a race; the menu's town, a backdrop, keeps its even spacing. Only ever faster than the
  // scene's value, so every brake zone the level set below it still slows every car.
  if (topSpeedSpread > 0 && thisScene->name() != kMainMenu)
    maxSpeed *= 1 + engine().random().range(0.0f, topSpeedSpread);
  layerMask = ~layerMask;
  currentPosition = transform().position();
  startSequence(BeginBlinking());
  body_ = getComponent<RigidBody>();
  if (found(body_, kBody)) {
    body_->setCenterOfMass(centerOfMass);
    originalDrag = body_->drag;
  }
  originalMaxSpeed = maxSpeed;
  originalSteerAngle = maxSteerAngle;
  nodes.clear();
  // A car without a path stands where it is placed (canDrive says so).
  if (optionalRef(path, "path"))
    for (SceneObject* o : path->object().descendants())
      if (o->activeInHierarchy()) nodes.push_back(&o->transform());
  // A starting waypoint that the scene set outside the route starts the loop from the first.
  if (currentNode < 0 || currentNode >= static_cast<int>(nodes.size())) currentNode = 0;
  if (thisScene->name() != kMainMenu) startSequence(ActivateRespawn());
  // The other vehicles, to keep respawns clear of them: the traffic is never created later, and
  // the player's vehicle is created with the race scene, before anything begins.
  vehicles_.clear();
  for (const CarPropEngine* car : thisScene->findComponents<CarPropEngine>())
    if (car != this)
      if (const auto* b = car->getComponent<RigidBody>()) vehicles_.push_back(b);
  playerBody_ = nullptr;
  if (const SceneObject* player = thisScene->findWithTag("Player")) playerBody_ = player->getComponentInParent<RigidBody>();
  if (playerBody_) vehicles_.push_back(playerBody_);
}

// The driving steps use the wheels and nodes[currentNode] without checks of their own, so
// physicsTick must ask here first.
bool CarPropEngine::canDrive() {
  const bool wheelsThere = wheelFL && wheelFR && wheelRL && wheelRR;
  if (wheelsThere && !nodes.empty()) return true;
  if (!saidCannotDrive_) {
    saidCannotDrive_ = true;
    engine().log().warning(typeName(), object().name() + (wheelsThere ? " has no waypoints on its path and stays where it is"
                                                                      : " lacks a wheel collider and stays where it is"));
  }
  if (wheelsThere) setMotorTorque(0);
  return false;
}

void CarPropEngine::physicsTick() {
  if (!controlsEnabled) return;
  if (!canDrive()) return;
  Sensors();
  // Held at a give-way line as when braking for an obstacle: no motor, the brakes on.
  heldAtLine = givingWayAt && givingWayAt->crossingBusy(*this);
  if (heldAtLine) isBraking = true;
  KeepGap();
  ApplySteer();
  if (isDrivingBackwards) DriveInverse();
  else Drive();
  CheckWaypointDistance();
  Braking();
  LerpToSteerAngle();
  savePositionTimer -= time().fixedUnscaledDeltaTime();
  if (savePositionTimer < 0 && !circuitOut && currentSpeed > 40 && onItsLoop()) {
    SavePosition();
    savePositionTimer = 4;
  }
}

// ---- sensors ----

CarPropEngine::HitKind CarPropEngine::cast(const Vec3& origin, const Vec3& direction, float length, RaycastHit& hit) const {
  if (!PhysicsWorld::of(*thisScene).raycast(origin, direction, hit, length, layerMask)) return HitKind::Nothing;
  const std::string& tag = hit.collider->tag();
  if (tag == "Circuit") return HitKind::Road;
  if (tag == "Terrain") return HitKind::Terrain;
  return HitKind::Obstacle;
}

// With sensorLength 3 and frontSensorAngle 30, each side tries 2 units straight ahead, then 3
// units at 30 degrees, then 0.75 units at 150 degrees; a seventh ray runs 3 units ahead from the
// left origin.
void CarPropEngine::Sensors() {
  const Transform& t = transform();
  const Vec3 forward = t.forward(), up = t.up(), right = t.right();
  const Vec3 sensorPoint = t.position() + forward * frontSensorPosition.z + up * frontSensorPosition.y;
  const Vec3 rightOrigin = sensorPoint + right * frontSideSensorPosition;
  const Vec3 leftOrigin = rightOrigin - right * (2 * frontSideSensorPosition);
  isBraking = false;
  avoiding = false;
  float factor = 0;

  auto turned = [&](float degrees) { return math::angleAxis(degrees, up) * forward; };
  auto brakeTest = [&](const Vec3& origin, const RaycastHit& hit) {
    // currentSpeed is still the last tick's, as the drive step comes later; a sensorLength of 3
    // brakes for obstacles nearer than 1 unit.
    if (!isDrivingBackwards && currentSpeed > 10 && glm::distance(origin, hit.point) < sensorLength / 3) isBraking = true;
  };
  struct Ray {
    Vec3 direction;
    float length;
    bool brakes;
  };
  // The shortest ray of a side first; a longer or wider one only when the one before met nothing.
  auto sideGroup = [&](const Vec3& origin, float sign, bool rightSide) {
    const Ray rays[3] = {{forward, sensorLength / 1.5f, true},
                         {turned(sign * frontSensorAngle), sensorLength, true},
                         {turned(sign * 5 * frontSensorAngle), sensorLength * 0.25f, false}};
    for (const Ray& ray : rays) {
      RaycastHit hit;
      const HitKind kind = cast(origin, ray.direction, ray.length, hit);
      if (kind == HitKind::Nothing) continue;
      // Terrain on the left also cancels a dodge that the right group began.
      if (kind == HitKind::Terrain) avoiding = false;
      if (kind == HitKind::Obstacle) {
        avoiding = true;
        // The right side sets the factor and the left adds to it, so obstacles on both sides give
        // -0.5 + 0.5 = 0, wheels straight, unless the last ray chooses a side.
        factor = rightSide ? -0.5f : factor + 0.5f;
        if (ray.brakes) brakeTest(origin, hit);
      }
      return;
    }
  };
  sideGroup(rightOrigin, 1, true);
  sideGroup(leftOrigin, -1, false);

  RaycastHit hit;
  switch (cast(leftOrigin, forward, sensorLength, hit)) {
    case HitKind::Nothing:
    case HitKind::Road:
      break;
    case HitKind::Terrain:
      avoiding = false;
      return;
    case HitKind::Obstacle:
      factor = hit.normal.x < 0 ? -0.5f : 0.5f;
      avoiding = true;
      brakeTest(leftOrigin, hit);
      break;
  }
  if (avoiding) targetSteerAngle = factor * maxSteerAngle;
}

bool CarPropEngine::onItsLoop() const {
  // The stretch from the waypoint passed last to the one ahead, on the flat.
  const int count = static_cast<int>(nodes.size());
  const Vec3 a = nodes[(currentNode + count - 1) % count]->position(), b = nodes[currentNode]->position();
  const Vec3 p = transform().position();
  const float ax = b.x - a.x, az = b.z - a.z, px = p.x - a.x, pz = p.z - a.z;
  const float lengthSq = ax * ax + az * az;
  const float f = lengthSq > 0 ? std::clamp((px * ax + pz * az) / lengthSq, 0.0f, 1.0f) : 0.0f;
  const float dx = px - ax * f, dz = pz - az * f;
  return dx * dx + dz * dz < kOnItsLoop * kOnItsLoop;
}

// ---- keeping the gap ----

void CarPropEngine::KeepGap() {
  heldInQueue = false;
  queuedBehind = nullptr;
  const float step = time().fixedUnscaledDeltaTime();
  if (queueIgnoredFor > 0) {
    queueIgnoredFor -= step;
    return;
  }
  if (isDrivingBackwards) {
    queueWait = 0;
    return;
  }
  const Transform& t = transform();
  const Vec3 forward = t.forward();
  const Vec3 sensorPoint = t.position() + forward * frontSensorPosition.z + t.up() * frontSensorPosition.y;
  const float v = std::max(0.0f, currentSpeed / kUnitsPerMetreSecond);
  // At least as far as the sensors see, so that a vehicle ahead is followed before they would
  // steer round it.
  const float reach = std::max(sensorLength, queueGap + kFollowMargin * v + v * v / (2 * queueBraking));
  // Down both sides of the car, where the sensors' rays start: the nearer vehicle of the two.
  // Solid parts only: a car's shell and the road's volumes are no vehicle.
  const RigidBody* ahead = nullptr;
  float distance = reach;
  for (float side : {frontSideSensorPosition, -frontSideSensorPosition}) {
    RaycastHit hit;
    if (!PhysicsWorld::of(*thisScene).raycast(sensorPoint + t.right() * side, forward, hit, distance, layerMask,
                                              QueryTriggers::Ignore))
      continue;
    const auto* b = hit.collider->object().getComponentInParent<RigidBody>();
    if (b && (b == playerBody_ || b->getComponent<CarPropEngine>())) {
      ahead = b;
      distance = hit.distance;
    }
  }
  if (!ahead) {
    queueWait = 0;
    return;
  }
  // A vehicle coming the other way is the sensors' to steer round: waiting for it, the car
  // would stand nose to nose with it.
  const Vec3 own = flatDirection(forward);
  const Vec3 aheadVelocity = ahead->velocity();
  if (glm::dot(aheadVelocity, own) < -kStanding) {
    queueWait = 0;
    return;
  }
  // Behind a vehicle going its way the car keeps to its lane: swerving round it, as the sensors
  // would, only takes it across the next lane or off the road.
  avoiding = false;
  const float along = std::max(0.0f, glm::dot(aheadVelocity, own));
  const float room = distance - queueGap - kFollowMargin * v;
  const bool closing = room <= 0 || v > along + std::sqrt(2 * queueBraking * room);
  // At rest behind a standing vehicle the car sets off again only once the gap has opened by a
  // metre, not for every centimetre, which would have it creep up in jerks.
  const bool staysPut = v < kStanding && along < kStanding && room < 1;
  if (!closing && !staysPut) {
    queueWait = 0;
    return;
  }
  isBraking = true;
  heldInQueue = true;
  queuedBehind = ahead->getComponent<CarPropEngine>();
  // Standing behind a vehicle that stands for no reason: not for ever.
  const bool aheadStands = glm::length(aheadVelocity * Vec3(1, 0, 1)) < kStanding;
  const bool forAReason = queuedBehind && queuedBehind->waitsForTraffic(1);
  // The player's vehicle standing in the car's way may well be waiting for the car itself to
  // move (a player lets a car by, the autopilot waits for a car in the next lane): only a short
  // wait, then the car drives on round it as the sensors steer it.
  const float patience = ahead == playerBody_ ? std::min(queuePatience, kPlayerPatience) : queuePatience;
  if (v < kStanding && aheadStands && !forAReason) {
    queueWait += step;
    if (queueWait > patience) {
      queueWait = 0;
      queueIgnoredFor = kDriveOnSeconds;
    }
  } else {
    queueWait = 0;
  }
}

bool CarPropEngine::waitsForTraffic(int hops) const {
  if (heldAtLine) return true;
  if (!heldInQueue || hops > 16) return false;
  if (!queuedBehind) return false;  // the player's vehicle, standing or not, is no queue of traffic
  if (const auto* b = queuedBehind->getComponent<RigidBody>(); b && glm::length(b->velocity() * Vec3(1, 0, 1)) >= kStanding)
    return true;
  return queuedBehind->waitsForTraffic(hops + 1);
}

// ---- driving ----

void CarPropEngine::ApplySteer() {
  if (avoiding) return;
  // In the car's own frame, x over length is the share of full lock: a waypoint at (3, 0, 4) gives
  // 3 / 5 x 45 = 27 degrees.
  const Vec3 v = transform().inverseTransformPoint(nodes[currentNode]->position());
  const float length = glm::length(v);
  // A waypoint at the car's own pivot has no direction: hold the wheels straight.
  targetSteerAngle = length > 0 ? v.x / length * maxSteerAngle : 0;
}

void CarPropEngine::setMotorTorque(float torque) {
  wheelFL->motorTorque = torque;
  wheelFR->motorTorque = torque;
  wheelRL->motorTorque = torque;
  wheelRR->motorTorque = torque;
}

void CarPropEngine::Drive() {
  // Starts from originalSteerAngle, so the narrowing does not compound: at speed 40 with a top
  // speed of 60 and 45 degrees it gives (1.5 + 45) / 1.5 = 31. At 35 or less the last limit stays.
  if (currentSpeed > 35) maxSteerAngle = (maxSpeed / currentSpeed + originalSteerAngle) / 1.5f;
  // A wheel of radius 0.3 at 500 rpm gives about 59.4, so a car with a top speed of 60 still gets
  // torque.
  currentSpeed = wheelFL->radius * kForwardSpeedFactor * wheelFL->rpm() * 60 / 1000;
  setMotorTorque(currentSpeed < maxSpeed && !isBraking ? maxMotorTorque : 0);
}

void CarPropEngine::DriveInverse() {
  log("Vamos allá, marcha atrás");
  for (SceneObject* w : wheels)
    if (auto* spin = w ? w->getComponent<GeneralRotation>() : nullptr) spin->rotationSpeedX = 15;
  currentSpeed = wheelFL->radius * kReverseSpeedFactor * wheelFL->rpm() * 60 / 1000;
  // Rolling backwards makes the speed negative, which is under any positive top speed, and Sensors
  // asks for no braking in reverse, so the torque stays on.
  if (currentSpeed < maxSpeed && !isBraking) {
    setMotorTorque(-maxMotorTorque);
    targetSteerAngle = maxSteerAngle;
  }
  if (reverseDriving > 0 && isDrivingBackwards) reverseDriving -= time().fixedDeltaTime();
  // Takes back what BeginReverseDriving added; otherwise every barrier reaction would leave
  // turnSpeed 2 higher. Clearing hasCollided lets the next barrier contact count.
  if (reverseDriving <= 0 && isDrivingBackwards) {
    isDrivingBackwards = false;
    hasCollided = false;
    maxSteerAngle -= 20;
    turnSpeed -= 2;
  }
}

// Moves on by one waypoint at most per tick; after the last comes the first, which closes the
// loop.
void CarPropEngine::CheckWaypointDistance() {
  if (glm::distance(transform().position(), nodes[currentNode]->position()) < 8) {
    if (currentNode == static_cast<int>(nodes.size()) - 1) currentNode = 0;
    else ++currentNode;
  }
}

void CarPropEngine::Braking() {
  const float torque = isBraking ? maxBrakeTorque : 0;
  wheelRL->brakeTorque = torque;
  wheelRR->brakeTorque = torque;
}

void CarPropEngine::LerpToSteerAngle() {
  // With a tick of 0.02 s and turnSpeed 5, a tenth of the remaining angle is covered: from 0
  // toward 27 degrees the steps reach 2.7, then 5.13.
  const float fraction = time().fixedDeltaTime() * turnSpeed;
  wheelFL->steerAngle = math::lerp(wheelFL->steerAngle, targetSteerAngle, fraction);
  wheelFR->steerAngle = math::lerp(wheelFR->steerAngle, targetSteerAngle, fraction);
}

void CarPropEngine::SavePosition() {
  currentPosition = transform().position();
  currentRotation = Quat(1, 0, 0, 0);  // the heading is not kept
  // Kept with the position, so that a respawned car heads for the waypoint it was driving to from
  // there.
  saveCurrentNode = currentNode;
}

// ---- trigger reactions ----

void CarPropEngine::triggerEnter(Collider& other) {
  if (other.tag() == "CircuitBarrier" && !hasCollided) {
    reverseTimer = 1;
    hasCollided = true;
    reverseDriving = 2.2f;
    log("Contra la barrera");
    startSequence(BeginReverseDriving());
  }
  if (other.tag() == "Circuit" && circuitOut) {
    circuitOut = false;
    maxSpeed = originalMaxSpeed * 3;
    if (found(body_, kBody)) body_->setDrag(originalDrag);
  }
  if (auto* line = other.object().getComponent<GiveWayZone>()) givingWayAt = line;
  // Strayed towards the yard: back on the road at once (not in the menu, whose town has no yard).
  if (other.object().getComponent<TrafficKeepOut>() && thisScene->name() != kMainMenu) {
    log("fuera del patio");
    PutBack();
  }
  if (other.tag() == "BrakeZone" && !circuitOut) {
    // A zone without its limit is not a speed zone: the top speed stays as it is.
    if (auto* limiter = other.object().getComponent<MaxSpeedLimiter>()) {
      maxSpeed = limiter->maxSpeedLimit;
    } else if (!saidZoneWithoutLimit_) {
      saidZoneWithoutLimit_ = true;
      engine().log().warning(typeName(), "BrakeZone " + other.object().path() + " has no MaxSpeedLimiter");
    }
  }
}

void CarPropEngine::triggerExit(Collider& other) {
  if (other.tag() == "Circuit") {
    circuitOut = true;
    maxSpeed /= 3;
    if (found(body_, kBody)) body_->setDrag(0.3f);
  }
  if (other.tag() == "BrakeZone" && !circuitOut) maxSpeed = originalMaxSpeed;
  if (givingWayAt && other.object().getComponent<GiveWayZone>() == givingWayAt) givingWayAt = nullptr;
}

void CarPropEngine::triggerStay(Collider& other) {
  const std::string& tag = other.tag();
  const bool stuck = (tag == "Terrain" && circuitOut) || tag == "Enemy" || tag == "Player";
  // This runs for as long as the contact lasts; awaitingRespawn keeps it from starting a second
  // countdown beside the first.
  if (stuck && !awaitingRespawn && thisScene->name() != kMainMenu) {
    awaitingRespawn = true;
    startSequence(BeginRespawn());
  }
}

bool CarPropEngine::clearOfVehicles(const Vec3& at) const {
  for (const RigidBody* b : vehicles_) {
    if (!b->object().activeInHierarchy()) continue;
    const Vec3 p = b->transform().position();
    const float dx = p.x - at.x, dz = p.z - at.z;
    if (dx * dx + dz * dz < respawnClearance * respawnClearance) return false;
  }
  return true;
}

bool CarPropEngine::clearRespawnPoint(Vec3& at, int& node) const {
  if (clearOfVehicles(currentPosition)) {
    at = currentPosition;
    node = saveCurrentNode;
    return true;
  }
  // On along the loop from the saved spot: the waypoint it was heading for, then the next ones,
  // each at the height of the saved spot (a waypoint marks the road, not a car's pivot).
  const int count = static_cast<int>(nodes.size());
  for (int i = 0; i < count; ++i) {
    const int k = (saveCurrentNode + i) % count;
    Vec3 p = nodes[k]->position();
    p.y = currentPosition.y;
    if (clearOfVehicles(p)) {
      at = p;
      node = (k + 1) % count;
      return true;
    }
  }
  return false;
}

void CarPropEngine::PutBack() {
  Vec3 at = currentPosition;
  int node = saveCurrentNode;
  // Nothing clear: the saved spot, which the blink lets it pass through.
  clearRespawnPoint(at, node);
  transform().setPosition(at);
  // Facing the waypoint it heads for: the saved rotation keeps no heading, and a car put back
  // facing north on a road that runs south would turn round across its lane's traffic.
  const Vec3 toNode = nodes.empty() ? Vec3{0} : flatDirection(nodes[node]->position() - at);
  if (glm::length(toNode) > 0) {
    transform().setRotation(math::angleAxis(std::atan2(toNode.x, toNode.z) * math::kRadToDeg, Vec3{0, 1, 0}));
  } else {
    // Before the first save the rotation is all zero, which stands for no rotation.
    const bool unset = currentRotation.w == 0 && currentRotation.x == 0 && currentRotation.y == 0 && currentRotation.z == 0;
    transform().setRotation(unset ? Quat(1, 0, 0, 0) : currentRotation);
  }
  log("respawned! at " + positionText(transform().position()));
  currentSpeed = 30;
  currentNode = node;
  queueWait = queueIgnoredFor = 0;
  // The line it waited at is behind it now; the blink turns its colliders off without an exit.
  givingWayAt = nullptr;
  startSequence(BeginBlinking());
}

// ---- timed sequences ----

TimedSequence CarPropEngine::BeginReverseDriving() {
  // Counts down from the 1 second set in triggerEnter: the car drives on for half a second, then
  // reverse begins. The flag test makes the additions once, as the last 0.5 s run out well before
  // the 2.2 s of reverse.
  while (reverseTimer > 0) {
    log("¿Volvemos?");
    reverseTimer -= time().deltaTime;
    if (reverseTimer <= 0.5f && !isDrivingBackwards) {
      maxSteerAngle += 20;
      turnSpeed += 2;
      log("Sí, volvemos");
      isDrivingBackwards = true;
    }
    co_await NextFrame();
  }
}

TimedSequence CarPropEngine::BeginRespawn() {
  log("begin respawning...");
  ++countdownsRunning_;
  while (respawnTimer > 0) {
    respawnTimer -= time().unscaledDeltaTime;
    co_await NextFrame();
  }
  // Nowhere clear to go yet: wait, still standing, until somewhere is.
  Vec3 at;
  int node = 0;
  while (currentSpeed < 10 && respawnTimer < 0 && !clearRespawnPoint(at, node)) {
    respawnWaiting = true;
    co_await NextPhysicsStep();
  }
  respawnWaiting = false;
  --countdownsRunning_;
  if (currentSpeed < 10 && respawnTimer < 0) {
    PutBack();
    respawnTimer = 4;
  } else {
    respawnTimer = 4;
    // A car still moving is left where it is, but not for good: the next contact that means it is
    // stuck (the one going on, if it still stands against something) starts a new countdown.
    // Otherwise a car that once glanced off something and drove on could never be put back
    // again, and would block the player's road for the rest of the race. Another countdown still
    // running (started by the ten-second release) decides for itself when it ends.
    if (countdownsRunning_ == 0) awaitingRespawn = false;
  }
}

TimedSequence CarPropEngine::BeginBlinking() {
  const std::vector<Collider*> colliders = object().getComponentsInChildren<Collider>();
  for (Collider* c : colliders) c->setEnabled(false);
  // The first blink starts before begin() has looked the body up.
  if (!body_) body_ = getComponent<RigidBody>();
  if (found(body_, kBody)) body_->setUseGravity(false);
  // A car short of a wheel stands still and says so (canDrive); the others still come back on.
  const std::pair<WheelCollider*, const char*> wheelFields[] = {
      {wheelRR, "wheelRR"}, {wheelRL, "wheelRL"}, {wheelFR, "wheelFR"}, {wheelFL, "wheelFL"}};
  for (auto [w, field] : wheelFields)
    if (optionalRef(w, field)) w->setEnabled(true);
  std::vector<MeshRenderer*> renderers;
  if (auto* r = getComponent<MeshRenderer>()) renderers.push_back(r);
  for (SceneObject* o : object().descendants())
    if (auto* r = o->getComponent<MeshRenderer>()) renderers.push_back(r);
  co_await WaitGameSeconds(0.1);
  for (int step = 0; step < 6; ++step) {
    const bool visible = step % 2 == 1;
    for (MeshRenderer* r : renderers) r->setEnabled(visible);
    if (step < 5) co_await WaitGameSeconds(0.1);
  }
  for (Collider* c : colliders) c->setEnabled(true);
  if (found(body_, kBody)) body_->setUseGravity(true);
  co_await WaitRealSeconds(0.1);
  awaitingRespawn = false;
}

TimedSequence CarPropEngine::ActivateRespawn() {
  co_await WaitRealSeconds(10);
  awaitingRespawn = false;
}

void CarPropEngine::describe(ComponentFields<CarPropEngine>& f) {
  f.field("path", &CarPropEngine::path)
      .field("maxSteerAngle", &CarPropEngine::maxSteerAngle)
      .field("turnSpeed", &CarPropEngine::turnSpeed)
      .field("wheelFL", &CarPropEngine::wheelFL)
      .field("wheelFR", &CarPropEngine::wheelFR)
      .field("wheelRL", &CarPropEngine::wheelRL)
      .field("wheelRR", &CarPropEngine::wheelRR)
      .field("maxMotorTorque", &CarPropEngine::maxMotorTorque)
      .field("maxBrakeTorque", &CarPropEngine::maxBrakeTorque)
      .inspect("currentSpeed", &CarPropEngine::currentSpeed)
      .field("maxSpeed", &CarPropEngine::maxSpeed)
      .field("centerOfMass", &CarPropEngine::centerOfMass)
      .field("wheels", &CarPropEngine::wheels)
      .inspect("isBraking", &CarPropEngine::isBraking)
      .field("sensorLength", &CarPropEngine::sensorLength)
      .field("frontSensorPosition", &CarPropEngine::frontSensorPosition)
      .field("frontSideSensorPosition", &CarPropEngine::frontSideSensorPosition)
      .field("frontSensorAngle", &CarPropEngine::frontSensorAngle)
      .inspect("nodes", &CarPropEngine::nodes)
      .field("currentNode", &CarPropEngine::currentNode)
      .inspect("avoiding", &CarPropEngine::avoiding)
      .inspect("targetSteerAngle", &CarPropEngine::targetSteerAngle)
      .inspect("reverseTimer", &CarPropEngine::reverseTimer)
      .inspect("reverseDriving", &CarPropEngine::reverseDriving)
      .inspect("originalDrag", &CarPropEngine::originalDrag)
      .inspect("originalMaxSpeed", &CarPropEngine::originalMaxSpeed)
      .inspect("originalSteerAngle", &CarPropEngine::originalSteerAngle)
      .inspect("isDrivingBackwards", &CarPropEngine::isDrivingBackwards)
      .inspect("hasCollided", &CarPropEngine::hasCollided)
      .inspect("circuitOut", &CarPropEngine::circuitOut)
      .inspect("currentPosition", &CarPropEngine::currentPosition)
      .inspect("savePositionTimer", &CarPropEngine::savePositionTimer)
      .inspect("saveCurrentNode", &CarPropEngine::saveCurrentNode)
      .inspect("respawnTimer", &CarPropEngine::respawnTimer)
      .inspect("awaitingRespawn", &CarPropEngine::awaitingRespawn)
      .field("controlsEnabled", &CarPropEngine::controlsEnabled)
      .field("layerMask", &CarPropEngine::layerMask)
      .field("topSpeedSpread", &CarPropEngine::topSpeedSpread)
      .field("queueGap", &CarPropEngine::queueGap)
      .field("queueBraking", &CarPropEngine::queueBraking)
      .field("queuePatience", &CarPropEngine::queuePatience)
      .field("respawnClearance", &CarPropEngine::respawnClearance)
      .inspect("heldInQueue", &CarPropEngine::heldInQueue)
      .inspect("heldAtLine", &CarPropEngine::heldAtLine);
}

}  // namespace wr
