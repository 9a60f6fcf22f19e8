#include "app/autopilot.h"

#include <algorithm>
#include <cmath>

#include "cameras/look_at_target.h"
#include "minigames/crane_control.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "vehicle/car_controller.h"

namespace wr {

namespace {
// Every on-screen control on an object ("Left" and "Right" carry two).
void pressAll(SceneObject& o, bool on) {
  for (auto& c : o.components())
    if (auto* t = dynamic_cast<PressTarget*>(c.get())) on ? t->pressFromPlayer() : t->releaseFromPlayer();
}
float yawError(const Vec3& pivot, const Vec3& from, const Vec3& to) {
  const Vec3 a = from - pivot, b = to - pivot;
  return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z) * math::kRadToDeg;
}
}  // namespace

Autopilot::Autopilot(Engine& engine) : engine_(engine) {
  // A new scene may reuse the old one's address: forget the old one when any scene lands.
  engine_.addSceneLoadedListener([this](Scene&) { scene_ = nullptr; });
}

void Autopilot::reset() {
  continueSeen_ = adSeen_ = lastRefuel_ = -1;
  craneTurn_ = 1;
  lastCraneError_ = 1e9f;
  cranePart_ = -1;
  holdingSand_ = false;
  sceneStart_ = engine_.time().realTime;
  setAxes(0, 0, 0);
}

void Autopilot::setAxes(float horizontal, float vertical, float handbrake) {
  engine_.input().setAxis("Horizontal", horizontal);
  engine_.input().setAxis("Vertical", vertical);
  engine_.input().setAxis("Jump", handbrake);
}

bool Autopilot::tap(Scene& scene, const std::string& name) {
  SceneObject* o = scene.find(name);  // active controls only, as under a finger
  Button* b = o ? o->getComponent<Button>() : nullptr;
  if (!b || !b->isInteractable()) return false;
  b->pressFromPlayer();
  b->releaseFromPlayer();
  return true;
}

void Autopilot::hold(Scene& scene, const std::string& control, bool on) {
  if (SceneObject* o = scene.find(control)) pressAll(*o, on);
}

void Autopilot::beforeFrame() {
  Scene* scene = engine_.activeScene();
  if (!scene) return;
  if (scene != scene_) {
    scene_ = scene;
    reset();
  }
  const double now = engine_.time().realTime;

  // An advert over the game: look at it for a second, then close it.
  if (scene->find("SimulatedInterstitial")) {
    if (adSeen_ < 0) adSeen_ = now;
    if (now - adSeen_ >= 1.0) {
      tap(*scene, "AdCloseButton");
      adSeen_ = -1;
    }
    return;
  }

  auto* race = scene->findComponent<RaceController>();
  if (!race) return;
  auto* osd = scene->findComponent<OnScreenDisplay>();

  if (osd && osd->continueMiniGameButton && osd->continueMiniGameButton->object().activeInHierarchy()) {
    setAxes(0, 0, 0);
    if (continueSeen_ < 0) continueSeen_ = now;
    if (now - continueSeen_ >= 1.0) tap(*scene, "ContinueMiniGameButton");
    return;
  }

  continueSeen_ = -1;

  if (race->isMiniGameActive()) {
    // Spray with the hose swung to one side, and refuel a few times a second.
    hold(*scene, "WaterButton", true);
    hold(*scene, "Left", true);
    if (now - lastRefuel_ >= 0.15 && tap(*scene, "RefuelButton")) {
      lastRefuel_ = now;
      ++refuelActions_;
    }
    return;
  }
  if (race->raceCompleted || !race->startClock) {
    if (race->raceCompleted) {
      hold(*scene, "WaterButton", false);
      hold(*scene, "Left", false);
    }
    setAxes(0, 0, race->raceCompleted ? 1.0f : 0.0f);
    return;
  }

  SceneObject* car = race->playerCar();
  auto* body = car ? car->getComponent<RigidBody>() : nullptr;
  if (!car || !body) return;
  if (body->isKinematic) {
    setAxes(0, 0, 0);
    operateCrane(*scene);
  } else {
    if (holdingSand_) {
      hold(*scene, "SandButton", false);
      holdingSand_ = false;
    }
    hold(*scene, "Left", false);
    hold(*scene, "Right", false);
    drive(*scene);
  }
}

void Autopilot::drive(Scene& scene) {
  auto* race = scene.findComponent<RaceController>();
  auto* marker = scene.findComponent<LookAtTarget>();
  SceneObject* target = marker ? marker->target : nullptr;
  if (!target || !race->car()) {
    setAxes(0, 0, 0);
    return;
  }
  Transform& t = race->playerCar()->transform();
  // Aim at the side of the zone nearest the sand, where the crane will have to reach.
  Vec3 aim = target->transform().position();
  if (SceneObject* sand = scene.find(race->missionPart % 2 == 0 ? "MainSand" : "SandContainer")) {
    Vec3 toSand = sand->transform().position() - aim;
    toSand.y = 0;
    if (glm::length(toSand) > 0.1f) aim += glm::normalize(toSand) * 2.0f;
  }
  const Vec3 local = t.inverseTransformPoint(aim);
  const float distance = std::hypot(local.x, local.z);
  const float angle = std::atan2(local.x, local.z) * math::kRadToDeg;
  const float speed = race->car()->CurrentSpeed();  // mph

  // Slow down into the zone and stop in its middle: it counts a second of standing inside.
  float wanted = std::clamp(distance * 0.9f, 0.0f, 28.0f);
  if (std::abs(angle) > 45) wanted = std::min(wanted, 8.0f);
  // Creep in, so that the second of standing ends near the middle where the crane reaches.
  if (distance < 10) wanted = 10.0f;
  if (distance < 1.5f) wanted = 0;
  const float steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
  float pedal = 0, handbrake = 0;
  const double now = engine_.time().realTime;
  // A zone behind the vehicle (it just left the dumper nose first): back round towards it.
  if (std::abs(angle) > 110 && distance > 4) reverseUntil_ = std::max(reverseUntil_, now + 0.1);
  if (reverseUntil_ > now) {
    const float back = angle > 0 ? -1.0f : 1.0f;
    setAxes(std::abs(angle) > 110 ? back : -steer, speed > 6 ? 0.0f : -1.0f, 0);
    return;
  }
  if (wanted <= 0.01f) {
    handbrake = 1;
  } else if (speed < wanted - 1) {
    pedal = speed < wanted * 0.5f ? 1.0f : 0.5f;
  } else if (speed > wanted + 3) {
    pedal = -1;
  }
  // Against an obstacle: back off for a moment, then try again.
  if (pedal > 0 && speed < 0.5f) {
    if (stuckSince_ < 0) stuckSince_ = now;
    if (now - stuckSince_ > 1.5) {
      reverseUntil_ = now + 1.5;
      stuckSince_ = -1;
    }
  } else {
    stuckSince_ = -1;
  }
  setAxes(steer, pedal, handbrake);
}

void Autopilot::operateCrane(Scene& scene) {
  auto* race = scene.findComponent<RaceController>();
  SceneObject* car = race->playerCar();
  auto* crane = car->getComponentInChildren<CraneControl>();
  if (!crane || !crane->body) return;
  const int part = race->missionPart;
  const bool picking = part % 2 == 1 && !crane->sandPicked;
  const bool delivering = part >= 2 && part % 2 == 0 && !crane->sandDelivered;
  if (!picking && !delivering) {
    hold(scene, "Left", false);
    hold(scene, "Right", false);
    return;
  }
  if (part != cranePart_) {
    cranePart_ = part;
    lastCraneError_ = 1e9f;
  }
  // The sand button shows once the crane touches the sand: hold it until the step completes.
  if (scene.find("SandButton")) {
    hold(scene, "Left", false);
    hold(scene, "Right", false);
    if (!holdingSand_) hold(scene, "SandButton", true);
    holdingSand_ = true;
    return;
  }
  holdingSand_ = false;
  SceneObject* sand = scene.find(picking ? "MainSand" : "SandContainer");
  SceneObject* reach = crane->craneSand;  // the load hangs where the crane reaches
  for (SceneObject* o : crane->object().descendants())
    if (o->name() == "CraneReach") reach = o;
  if (!sand) return;
  const float error = std::abs(yawError(crane->body->transform().position(), reach->transform().position(),
                                        sand->transform().position()));
  // Swing one way; if the sand moves further off, the other way.
  if (error > lastCraneError_ + 0.5f) craneTurn_ = -craneTurn_;
  lastCraneError_ = std::min(lastCraneError_, error);
  hold(scene, craneTurn_ > 0 ? "Right" : "Left", true);
  hold(scene, craneTurn_ > 0 ? "Left" : "Right", false);
}

}  // namespace wr
