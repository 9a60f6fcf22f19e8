#include "autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cameras/look_at_target.h"
#include "minigames/crane_control.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "race/finish_trigger.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "vehicle/car_controller.h"

namespace wr {

namespace {
const std::string kHorizontal = "Horizontal";
const std::string kVertical = "Vertical";
const std::string kJump = "Jump";
constexpr float kMphPerMetrePerSecond = 2.23694f;

// Signed angle in degrees, about the vertical through pivot, from the direction of `from` to
// that of `to`; positive turns the way the crane's "Right" turns it.
float yawError(const Vec3& pivot, const Vec3& from, const Vec3& to) {
  const Vec3 a = from - pivot, b = to - pivot;
  return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z) * math::kRadToDeg;
}
Vec3 flat(Vec3 v) {
  v.y = 0;
  const float l = glm::length(v);
  return l > 1e-4f ? v / l : Vec3{0, 0, 1};
}
float sign(float v) { return v < 0 ? -1.0f : 1.0f; }
// Half the widest vehicle plus room to pass an obstacle without scraping it.
constexpr float kFlank = 1.9f;

std::uint64_t drawSeed(Random& from) {
  const auto high = static_cast<std::uint64_t>(from.range(0, 1 << 30));
  return high << 30 | static_cast<std::uint64_t>(from.range(0, 1 << 30));
}
}  // namespace

Autopilot::Autopilot(Engine& engine, AutopilotSettings settings)
    : engine_(engine),
      settings_(settings),
      // Only the novice draws, so that the expert leaves the game's own draws as they were.
      noise_(settings.skill == AutopilotSettings::Skill::Novice ? drawSeed(engine.random()) : 1) {
  // A new scene may reuse the old one's address: forget the old one when any scene lands.
  engine_.addSceneLoadedListener([this](Scene&) { scene_ = nullptr; });
}

void Autopilot::land(Scene& scene) {
  scene_ = &scene;
  car_ = nullptr;
  carObject_ = craneReach_ = mainSand_ = sandContainer_ = advert_ = nullptr;
  yard_ = YardEntrance{};
  body_ = nullptr;
  crane_ = nullptr;
  adClose_ = Control{};
  continueSeen_ = adSeen_ = lastRefuel_ = reverseUntil_ = stuckSince_ = heldSince_ = pushOnUntil_ = -1;
  reversePull_ = brakedForReverse_ = backingOff_ = false;
  decision_ = Decision{};
  seenCount_ = seenNext_ = 0;
  nextWobble_ = -1;
  steerWobble_ = steerWobbleTarget_ = 0;
  speedFactor_ = 1;
  race_ = scene.findComponent<RaceController>();
  osd_ = scene.findComponent<OnScreenDisplay>();
  marker_ = scene.findComponent<LookAtTarget>();
  rootsSeen_ = scene.roots().size();
  // A traffic car is a body tagged "Enemy"; its body and shell carry the tag too, without a body.
  traffic_.clear();
  for (const SceneObject* o : scene.findAllWithTag("Enemy"))
    if (const auto* body = o->getComponent<RigidBody>()) traffic_.push_back(body);
  // The give-way lines on the roads, as a driver sees them painted: the volumes of the lines'
  // components, whatever their place in the scene.
  giveWayLines_.clear();
  for (const SceneObject* o : scene.allObjects())
    for (const auto& c : o->components())
      if (c->typeName() == "GiveWayZone")
        if (const auto* box = o->getComponent<BoxCollider>()) giveWayLines_.push_back({&o->transform(), box->size * 0.5f});
  // Of several objects of a name (each level's mission has its own pile), the active one.
  auto named = [](SceneObject*& slot, SceneObject* o, const char* name) {
    if (o->name() == name && (!slot || (!slot->activeInHierarchy() && o->activeInHierarchy()))) slot = o;
  };
  SceneObject *left = nullptr, *right = nullptr, *sand = nullptr, *water = nullptr, *refuel = nullptr, *cont = nullptr,
              *gateLeft = nullptr, *gateRight = nullptr, *route = nullptr;
  for (SceneObject* o : scene.allObjects()) {
    named(mainSand_, o, "MainSand");
    named(sandContainer_, o, "SandContainer");
    named(gateLeft, o, "YardBarrierNearLeft");
    named(gateRight, o, "YardBarrierNearRight");
    named(left, o, "Left");
    named(right, o, "Right");
    named(sand, o, "SandButton");
    named(water, o, "WaterButton");
    named(refuel, o, "RefuelButton");
    named(cont, o, "ContinueMiniGameButton");
    named(route, o, "PlayerRoute");
  }
  route_.follow(route && route->activeInHierarchy() ? route : nullptr);
  auto control = [](Control& c, SceneObject* o) {
    c = Control{};
    c.object = o;
    if (!o) return;
    for (auto& comp : o->components())
      if (auto* t = dynamic_cast<PressTarget*>(comp.get()); t && c.count < int(c.targets.size())) c.targets[c.count++] = t;
    c.button = o->getComponent<Button>();
  };
  control(left_, left);
  control(right_, right);
  control(sand_, sand);
  control(water_, water);
  control(refuel_, refuel);
  control(continue_, cont);
  if (race_) {
    car_ = race_->car();
    carObject_ = race_->playerCar();
    // The yard is where this mission's zones are (the pile's and the dumper's).
    Vec3 zones{0};
    int count = 0;
    for (int i = 0; i < 2; ++i)
      if (const FinishTrigger* zone = race_->zone(i)) {
        zones += zone->transform().position();
        ++count;
      }
    if (gateLeft && gateRight && count > 0)
      yard_ = YardEntrance::between(gateLeft->transform().position(), gateRight->transform().position(),
                                    zones / static_cast<float>(count));
  }
  if (carObject_) {
    body_ = carObject_->getComponent<RigidBody>();
    crane_ = carObject_->getComponentInChildren<CraneControl>(true);
    for (SceneObject* o : carObject_->descendants())
      if (o->name() == "CraneReach") craneReach_ = o;
    if (!craneReach_ && crane_) craneReach_ = crane_->craneSand;  // the load hangs where the crane reaches
  }
  if (engine_.time().realTime >= settings_.from - 1e-9) setAxes(0, 0, 0);
}

void Autopilot::watchForAdvert(Scene& scene) {
  // An advert comes as a new root object over the scene; it stays, hidden, once closed.
  const auto& roots = scene.roots();
  for (; rootsSeen_ < roots.size(); ++rootsSeen_) {
    SceneObject* o = roots[rootsSeen_];
    if (o->name() != "SimulatedInterstitial") continue;
    advert_ = o;
    adClose_ = Control{};
    for (SceneObject* child : o->children())
      if (child->name() == "AdCloseButton") {
        adClose_.object = child;
        adClose_.button = child->getComponent<Button>();
      }
  }
}

void Autopilot::setAxes(float horizontal, float vertical, float handbrake) {
  engine_.input().setAxis(kHorizontal, horizontal);
  engine_.input().setAxis(kVertical, vertical);
  engine_.input().setAxis(kJump, handbrake);
}

bool Autopilot::tap(Control& c) {
  // Only a control on the screen and enabled can be pressed, as under a finger.
  if (!c.object || !c.object->activeInHierarchy() || !c.button || !c.button->isInteractable()) return false;
  c.button->pressFromPlayer();
  c.button->releaseFromPlayer();
  return true;
}

void Autopilot::driveAxes(float horizontal, float vertical, float handbrake) {
  if (!novice()) return setAxes(horizontal, vertical, handbrake);
  decision_.horizontal = horizontal;
  decision_.vertical = vertical;
  decision_.handbrake = handbrake;
}

void Autopilot::turnCrane(int turn) {
  if (novice()) {
    decision_.craneTurn = turn;
    return;
  }
  hold(left_, turn < 0);
  hold(right_, turn > 0);
}

void Autopilot::holdSand(bool on) {
  if (novice()) {
    decision_.sand = on;
    return;
  }
  hold(sand_, on);
}

void Autopilot::actLate(double now) {
  seen_[seenNext_] = Seen{now, decision_};
  seenNext_ = (seenNext_ + 1) % seen_.size();
  seenCount_ = std::min(seenCount_ + 1, seen_.size());
  // The newest decision at least a reaction time old; none yet: hands still. At a frame rate
  // so high that the ring holds less than a reaction time, its oldest.
  Decision late;
  for (std::size_t i = 0; i < seenCount_; ++i) {
    const Seen& s = seen_[(seenNext_ + seen_.size() - 1 - i) % seen_.size()];
    if (s.at <= now - kNoviceReaction + 1e-9 || i + 1 == seen_.size()) {
      late = s.decision;
      break;
    }
  }
  setAxes(late.horizontal, late.vertical, late.handbrake);
  hold(left_, late.craneTurn < 0);
  hold(right_, late.craneTurn > 0);
  hold(sand_, late.sand);
}

void Autopilot::wander(double now) {
  // Now and then a new lean on the wheel and a new idea of how fast is fast enough; the wheel
  // drifts to its lean over a fraction of a second rather than jumping.
  if (now >= nextWobble_) {
    steerWobbleTarget_ = noise_.range(-0.3f, 0.3f);
    speedFactor_ = noise_.range(0.6f, 0.9f);
    nextWobble_ = now + noise_.range(0.5f, 1.5f);
  }
  steerWobble_ += (steerWobbleTarget_ - steerWobble_) * 0.08f;
}

void Autopilot::hold(Control& c, bool on) {
  if (!c.object) return;
  if (on && (c.held || !c.object->activeInHierarchy())) return;
  if (!on && !c.held) return;
  for (int i = 0; i < c.count; ++i) on ? c.targets[i]->pressFromPlayer() : c.targets[i]->releaseFromPlayer();
  c.held = on;
}

void Autopilot::beforeFrame() {
  Scene* scene = engine_.activeScene();
  if (!scene) return;
  if (scene != scene_) land(*scene);
  watchForAdvert(*scene);
  const double now = engine_.time().realTime;
  if (now < settings_.from - 1e-9) return;

  // An advert over the game: look at it for a second, then close it.
  if (advert_ && advert_->activeInHierarchy()) {
    if (adSeen_ < 0) adSeen_ = now;
    if (now - adSeen_ >= 1.0) {
      tap(adClose_);
      adSeen_ = -1;
    }
    return;
  }

  if (!race_) return;

  if (osd_ && osd_->continueMiniGameButton && osd_->continueMiniGameButton->object().activeInHierarchy()) {
    setAxes(0, 0, 0);
    if (continueSeen_ < 0) continueSeen_ = now;
    if (now - continueSeen_ >= 1.0) tap(continue_);
    return;
  }
  continueSeen_ = -1;

  if (race_->isMiniGameActive()) {
    // Spray with the hose swung to one side, and refuel a few times a second.
    hold(water_, true);
    hold(left_, true);
    if (now - lastRefuel_ >= 0.15 && tap(refuel_)) {
      lastRefuel_ = now;
      ++refuelActions_;
    }
    return;
  }
  if (race_->raceCompleted || !race_->startClock) {
    if (race_->raceCompleted) {
      hold(water_, false);
      hold(left_, false);
    }
    setAxes(0, 0, race_->raceCompleted ? 1.0f : 0.0f);
    return;
  }

  if (!carObject_ || !body_ || !car_) return;
  if (novice()) wander(now);
  if (body_->isKinematic) {
    driveAxes(0, 0, 0);
    operateCrane();
  } else {
    holdSand(false);
    drive();
  }
  if (novice()) actLate(now);
}

Vec3 Autopilot::approachPoint(const Vec3& p, const Vec3& forward, const SceneObject& zone) const {
  // Come in along the zone's length, from whichever end is nearer: aim at a point on that line
  // halfway between the vehicle's level and the middle, so the vehicle curves onto it. The
  // zone counts any overlap, so this is about arriving straight, not about fitting inside.
  const Vec3 c = zone.transform().position();
  const Vec3 z = flat(zone.transform().forward());
  const float ahead = glm::dot(c - p, z);
  const Vec3 d = z * (std::abs(ahead) > 4 ? sign(ahead) : sign(glm::dot(forward, z)));
  const float along = glm::dot(p - c, d);
  Vec3 aim = c + d * std::min(0.0f, along * 0.5f);
  // Still on the road to the yard: keep to the entrance between its barriers.
  aim = yard_.throughGap(p, c, aim);
  aim.y = p.y;
  return aim;
}

float Autopilot::freeDistance(const Vec3& p, const Vec3& direction, float reach) const {
  // Three rays at bumper height from the front, down the middle and along both flanks with a
  // margin: a loose cone or a car in traffic is not in the way (it moves), a fixed block is.
  const Vec3 side{direction.z, 0, -direction.x};
  float free = reach;
  for (float offset : {-kFlank, 0.0f, kFlank}) {
    RaycastHit hit;
    const Vec3 origin = p + direction * 2.0f + side * offset + Vec3{0, 0.3f, 0};
    if (!PhysicsWorld::of(*scene_).raycast(origin, direction, hit, reach, ~0u, QueryTriggers::Ignore)) continue;
    const RigidBody* body = hit.collider ? hit.collider->object().getComponentInParent<RigidBody>() : nullptr;
    if (body == body_ || (body && !body->isKinematic)) continue;
    free = std::min(free, hit.distance);
  }
  return free;
}

Vec3 Autopilot::clearOfObstacles(const Vec3& p, const Vec3& aim, float speed) const {
  if (!scene_ || !yard_.shortOf(p, 2)) return aim;
  const Vec3 toAim = aim - p;
  const float distance = std::hypot(toAim.x, toAim.z);
  if (distance < 1) return aim;
  // Look further ahead the faster the vehicle goes: about a second and a half of road.
  const float reach = std::min(distance, std::clamp(speed / kMphPerMetrePerSecond * 1.5f, 12.0f, 30.0f));
  const float heading = std::atan2(toAim.x, toAim.z);
  auto along = [&](float turnDeg) {
    const float a = heading + turnDeg * math::kDegToRad;
    return Vec3{std::sin(a), 0, std::cos(a)};
  };
  if (freeDistance(p, along(0), reach) >= reach) return aim;
  // Blocked: the way that runs freest, and of two as free the straighter. A slanting look
  // meets the road's side barrier sooner or later, which still beats a block just ahead.
  // Close in front of a wide block (put there by a detour or by the player), no slant clears
  // it: look further round too.
  float bestTurn = 0, bestScore = -1e9f, bestFree = 0;
  for (float widest : {36.0f, 78.0f}) {
    if (widest > 36 && bestFree >= 0.5f * reach) break;
    for (float turn = -widest; turn <= widest; turn += 6) {
      if (widest > 36 && std::abs(turn) <= 36) continue;
      const float free = freeDistance(p, along(turn), reach);
      const float score = free - 0.1f * std::abs(turn);
      if (score > bestScore) {
        bestScore = score;
        bestTurn = turn;
        bestFree = free;
      }
    }
  }
  return p + along(bestTurn) * reach;
}

void Autopilot::drive() {
  SceneObject* zone = marker_ ? marker_->target : nullptr;
  if (!zone) {
    driveAxes(0, 0, 0);
    return;
  }
  const double now = engine_.time().realTime;
  Transform& t = carObject_->transform();
  const Vec3 p = t.position();
  const Vec3 forward = flat(t.forward());
  const float speed = glm::dot(body_->velocity(), forward) * kMphPerMetrePerSecond;  // signed
  // On the way to the yard, along the streets: steer for a point some way up the route, further
  // the faster the vehicle goes.
  const bool onRoute = race_->missionPart == 0 && route_.leads(p);
  const float lookAhead = std::clamp(std::abs(speed) / kMphPerMetrePerSecond * 0.6f, 7.0f, 14.0f);
  const Vec3 aim = clearOfObstacles(p, onRoute ? route_.aim(p, lookAhead) : approachPoint(p, forward, *zone), speed);
  const Vec3 local = t.inverseTransformPoint(aim);
  const float angle = std::atan2(local.x, local.z) * math::kRadToDeg;
  const Vec3 c = zone->transform().position();
  const float toZone = std::hypot(c.x - p.x, c.z - p.z);
  const float steer = std::clamp(angle / 25.0f + (novice() ? steerWobble_ : 0.0f), -1.0f, 1.0f);
  // Nearing the zone, swing the crane round to where the sand will be, as the vehicle will
  // come to stand beside it, so the crane has less to turn once stopped.
  swingCrane(toZone < 20 ? (race_->missionPart % 2 == 0 ? mainSand_ : sandContainer_) : nullptr, 3);

  // Behind the vehicle (it has just left a zone the other way): back round until it is ahead.
  if (reverseUntil_ < now && std::abs(angle) > 110 && toZone > 6) {
    reverseUntil_ = now + 4.0;
    reverseSteer_ = -sign(angle);
    backingOff_ = false;
  }
  // Turned round: forwards again. Backing off an obstacle ahead, the zone is ahead all along:
  // that reverse runs its course, or the vehicle would press on into the obstacle for good.
  if (reverseUntil_ >= now && !backingOff_ && std::abs(angle) < 55 && reverseSteer_ != 0) reverseUntil_ = -1;
  if (reverseUntil_ >= now) {
    // Backing up at a walking pace: past it, a touch of the pedal lets the vehicle coast (no
    // pedal at all would leave the full reverse pull on). A press that braked the vehicle to a
    // stop keeps it there, so at a standstill after braking the pedal is let go for a tick and
    // pressed again; it reverses once held at rest for a moment.
    float pedal = speed < -9 ? -0.001f : -1.0f;
    if (speed > 1) brakedForReverse_ = true;
    if (brakedForReverse_ && std::abs(speed) < 0.5f) {
      pedal = 0;
      brakedForReverse_ = false;
    }
    if (std::abs(speed) < 0.5f) {
      if (stuckSince_ < 0) stuckSince_ = now;
      // Backed into something: drive out forwards again.
      if (now - stuckSince_ > 1.5) {
        reverseUntil_ = -1;
        stuckSince_ = -1;
      }
    } else {
      stuckSince_ = -1;
    }
    // Rolling forward still: brake, with the wheel already turned for backing up.
    reversePull_ = true;
    driveAxes(reverseSteer_, pedal, speed > 2 ? 1.0f : 0.0f);
    return;
  }

  // Fast on the road, braking in time for the zone; slow in tight turns; creep through the
  // zone, which counts a second of standing in it, and stop at its middle.
  const Vec3 z = flat(zone->transform().forward());
  const float past = glm::dot(p - c, z) * sign(glm::dot(forward, z));
  float wanted = std::min(45.0f, 8.0f + std::sqrt(2 * 3.0f * std::max(0.0f, toZone - 6)) * kMphPerMetrePerSecond);
  if (std::abs(angle) > 25) wanted = std::min(wanted, 16.0f);
  if (std::abs(angle) > 60) wanted = std::min(wanted, 9.0f);
  if (toZone < 7) wanted = std::min(wanted, 8.0f);
  wanted = std::min(wanted, trafficSpeed(p, forward, speed, now));
  if (onRoute) wanted = std::min(wanted, route_.safeSpeed(4) * kMphPerMetrePerSecond);
  if (novice()) wanted *= speedFactor_;
  const bool stop = toZone < 4 && past > -0.5f;
  float pedal = 0, handbrake = 0, steerNow = steer;
  if (stop) {
    handbrake = 1;
    pedal = speed > 1 ? -1.0f : 0.0f;
  } else if (speed < -1) {
    // Still rolling back from a reverse: the throttle stops it, and the wheel, turned the way
    // of backing up, swings the nose on towards the zone meanwhile.
    pedal = 1;
    steerNow = -steer;
  } else if (speed < wanted - 1) {
    pedal = speed < wanted - 6 ? 1.0f : 0.5f;
  } else if (speed > wanted + 2) {
    pedal = -1;
  }
  // At a standstill the backward pedal reverses, and the wheels that do not drive keep that
  // pull until the pedal sets it again: stand on the handbrake instead, and after backing up
  // touch the pedal once, lightly, to take the pull off.
  if (pedal < -0.01f && speed < 2) pedal = 0;
  if (reversePull_ && speed < 1) {
    pedal = -0.001f;
    reversePull_ = false;
  }
  // Against an obstacle: back off with the wheel the other way, then try again. Stuck with the
  // wheel nearly straight (on the corner of a block the look ahead passed by), back off so the
  // nose swings to the side with more room.
  if (pedal > 0 && std::abs(speed) < 1.5f) {
    if (stuckSince_ < 0) stuckSince_ = now;
    if (now - stuckSince_ > 1.5) {
      reverseUntil_ = now + 1.2;
      reverseSteer_ = -steer;
      if (std::abs(steer) < 0.5f) {
        const Vec3 right = flat(Vec3{forward.x + forward.z * 0.7f, 0, forward.z - forward.x * 0.7f});
        const Vec3 left = flat(Vec3{forward.x - forward.z * 0.7f, 0, forward.z + forward.x * 0.7f});
        reverseSteer_ = freeDistance(p, right, 12) >= freeDistance(p, left, 12) ? -1.0f : 1.0f;
      }
      backingOff_ = true;
      stuckSince_ = -1;
    }
  } else {
    stuckSince_ = -1;
  }
  driveAxes(steerNow, pedal, handbrake);
}

float Autopilot::trafficSpeed(const Vec3& p, const Vec3& forward, float speed, double now) {
  trafficSeen_.clear();
  for (const RigidBody* car : traffic_) {
    if (!car->object().activeInHierarchy()) continue;
    const Vec3 at = car->transform().position();
    bool atLine = false;
    for (const GiveWayLine& line : giveWayLines_) {
      const Vec3 local = line.transform->inverseTransformPoint(at);
      atLine |= std::abs(local.x) < line.half.x && std::abs(local.z) < line.half.z;
    }
    trafficSeen_.push_back({at, car->velocity(), atLine});
  }
  const TrafficGap gap = TrafficGap::of(p, forward, speed / kMphPerMetrePerSecond, trafficSeen_, now < pushOnUntil_);
  const float limit = gap.speed * kMphPerMetrePerSecond;
  // Held at a standstill for long, behind a car or by cars crossing its way one after another
  // (each one first crosses, then stands in its way as it passes): drive on for a while into
  // the car ahead, which sends it back along its road, as a player would. A car that brushes past
  // it in the stream nudges it at a walking pace, which is no driving on.
  if ((gap.behindCar || gap.crossingCar) && limit < 3 && std::abs(speed) < 3) {
    if (heldSince_ < 0) heldSince_ = now;
    if (now - heldSince_ > 4) {
      pushOnUntil_ = now + 3;
      heldSince_ = -1;
    }
  } else {
    heldSince_ = -1;
  }
  return limit;
}

void Autopilot::operateCrane() {
  if (!crane_ || !crane_->body || !craneReach_) return;
  const int part = race_->missionPart;
  const bool picking = part % 2 == 1 && !crane_->sandPicked;
  const bool delivering = part >= 2 && part % 2 == 0 && !crane_->sandDelivered;
  if (!picking && !delivering) {
    turnCrane(0);
    return;
  }
  // The sand button shows once the crane touches the sand: hold it until the step completes.
  if (sand_.object && sand_.object->activeInHierarchy()) {
    turnCrane(0);
    holdSand(true);
    return;
  }
  sand_.held = false;  // hidden controls drop their press
  swingCrane(picking ? mainSand_ : sandContainer_, 0);
}

void Autopilot::swingCrane(const SceneObject* sand, float within) {
  if (!crane_ || !crane_->body || !craneReach_ || !sand) {
    turnCrane(0);
    return;
  }
  // The short way round to the sand ("Right" turns it clockwise seen from above).
  const float error = yawError(crane_->body->transform().position(), craneReach_->transform().position(),
                               sand->transform().position());
  const int turn = std::abs(error) <= within ? 0 : (error > 0 ? 1 : -1);
  turnCrane(turn);
}

}  // namespace wr
