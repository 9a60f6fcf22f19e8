#include "minigames/crane_control.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"

namespace wr {

namespace {
TouchButtonControl* buttonOn(Scene& scene, std::string_view name) {
  SceneObject* o = scene.find(name);
  return o ? o->getComponent<TouchButtonControl>() : nullptr;
}
void disableCapsule(SceneObject* o) {
  if (!o) return;
  if (auto* c = o->getComponent<CapsuleCollider>()) c->setEnabled(false);
}
// Two seconds held in 0.02 s frames leave float rounding of about 1e-6 s on the timer; a hold is
// complete once less than this is left, a small fraction of any frame, so that the hundredth
// frame completes it and not the hundred-and-first.
constexpr float kHoldTolerance = 1e-4f;

// A stop counts as within reach only when the crane's trigger would overlap the load by this much,
// so that a stop on the very rim of the swing, where the overlap comes and goes with the physics'
// rounding, is not taken for one the player can work from.
constexpr float kReachMargin = 0.3f;

// 60 frames a second at the race's time scale of 1.2 are 0.02 s of game time each.
constexpr float kTurnDegreesPerSecond = 50;

float largest(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

Vec3 closestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab = b - a;
  const float lengthSquared = glm::dot(ab, ab);
  if (lengthSquared < math::kEpsilon) return a;
  return a + ab * std::clamp(glm::dot(p - a, ab) / lengthSquared, 0.0f, 1.0f);
}

void grow(SceneObject* o, const Vec3& by) {
  if (o) o->transform().setLocalScale(o->transform().localScale() + by);
}
}  // namespace

bool CraneControl::sandButtonShown() const { return sandButton && sandButton->object().activeInHierarchy(); }

void CraneControl::begin() {
  voiceSource = getComponent<AudioSource>();
  raceController = scene().findComponent<RaceController>();
  OSD = scene().findComponent<OnScreenDisplay>();
  leftInput = buttonOn(scene(), "Left");
  rightInput = buttonOn(scene(), "Right");
  sandButton = buttonOn(scene(), "SandButton");
  showSandButton(false);
  mainSand = scene().find("MainSand");
  if (mainSand)
    for (SceneObject* o : mainSand->descendants())
      if (auto* mesh = o->getComponent<MeshCollider>(); mesh && !mesh->isTrigger) pileBody = mesh;
  truckSand = scene().find("TruckSand");
  truckSandCollider = scene().find("SandContainer");
  if (body)
    for (SceneObject* o : body->descendants())
      if (o->name() == "CraneReach") reach = o;
}

bool CraneControl::canReach(const SceneObject& target) const {
  const CapsuleCollider* load = target.getComponent<CapsuleCollider>();
  const SphereCollider* touch = reach ? reach->getComponent<SphereCollider>() : nullptr;
  // A crane without its trigger cannot be judged here: nothing is refused on its account.
  if (!load || !touch || !body) return true;
  const Transform& t = target.transform();
  Vec3 axis(0);
  axis[load->direction] = 1;
  const Vec3 scale = t.lossyScale();
  const float loadRadius = load->radius * std::max(std::abs(scale[(load->direction + 1) % 3]),
                                                   std::abs(scale[(load->direction + 2) % 3]));
  const float halfSegment = std::max(0.0f, load->height * 0.5f * std::abs(scale[load->direction]) - loadRadius);
  const Vec3 middle = t.transformPoint(load->center);
  const Vec3 along = glm::normalize(t.transformDirection(axis)) * halfSegment;
  const float touchRadius = touch->radius * largest(reach->transform().lossyScale());
  const float within = loadRadius + touchRadius - kReachMargin;
  // The body turns about its own vertical axis; a degree apart covers every angle it stops at.
  const Transform& pivot = body->transform();
  const Vec3 from = pivot.position();
  const Vec3 arm = reach->transform().transformPoint(touch->center) - from;
  for (int degrees = 0; degrees < 360; ++degrees) {
    const Vec3 at = from + math::angleAxis(float(degrees), pivot.up()) * arm;
    if (glm::length(at - closestOnSegment(at, middle - along, middle + along)) < within) return true;
  }
  return false;
}

void CraneControl::showSandButton(bool show) {
  if (found(sandButton, "the button on \"SandButton\"")) sandButton->object().setActive(show);
}

void CraneControl::frameTick() {
  const float dt = time().deltaTime;
  const int part = raceController ? raceController->missionPart : 0;
  const bool pickPhase = part == 1 || part == 3 || part == 5;
  const bool deliveryPhase = part == 2 || part == 4 || part == 6;

  if (found(sandButton, "the button on \"SandButton\"") && sandButton->isPressed() && pickPhase) {
    pickSandTimer -= dt;
    if (pickSandTimer > kHoldTolerance && !sandPicked) {
      grow(craneSand, Vec3(dt / 7.5f));
      grow(mainSand, Vec3(-dt / 60.0f));
      // A static mesh takes its object's scale when it is enabled: enabling it again makes the
      // solid pile shrink with the drawn one, from the next physics step.
      if (pileBody && pileBody->isEnabled()) {
        pileBody->setEnabled(false);
        pileBody->setEnabled(true);
      }
    } else if (pickSandTimer <= kHoldTolerance && !sandPicked) {
      sandPicked = true;
      sandButton->clearPressed();
      showSandButton(false);
      disableCapsule(mainSand);
      pickSandTimer = 2;
      if (found(raceController, "the RaceController")) startSequence(raceController->ContinueMissionAnimation());
    }
  }

  // Read again: a pick just completed has cleared the press.
  if (found(sandButton, "the button on \"SandButton\"") && sandButton->isPressed() && deliveryPhase) {
    pickSandTimer -= dt;
    if (pickSandTimer > kHoldTolerance && !sandDelivered) {
      grow(craneSand, Vec3(-dt / 7.5f));
      const int level = raceController ? raceController->currentLevel : 0;
      if (level == 1 || level == 3) grow(truckSand, Vec3(dt / 15.0f));
      else if (level == 2 || level == 4) grow(truckSand, Vec3(dt / 65.0f, dt / 130.0f, dt / 65.0f));
    } else if (pickSandTimer <= kHoldTolerance && !sandDelivered) {
      sandDelivered = true;
      if (found(raceController, "the RaceController")) raceController->sandDelivered = true;
      ++jobCompletedFraction;
      if (found(voiceSource, "an AudioSource on the crane")) voiceSource->play();
      if (found(OSD, "the OnScreenDisplay"))
        OSD->jobDonePercent->setText("Job done: " + std::to_string(jobCompletedFraction) + "/3");
      sandButton->clearPressed();
      showSandButton(false);
      disableCapsule(truckSandCollider);
      pickSandTimer = 2;
      if (found(raceController, "the RaceController")) startSequence(raceController->ContinueMissionAnimation2());
    }
  }

  // By the game clock, so a slow phone turns the crane as fast as a quick one: a degree a frame at
  // 60 frames a second and the race's time scale, as the crane always turned there.
  const float turn = kTurnDegreesPerSecond * dt;
  if (found(leftInput, "the button on \"Left\"") && leftInput->isPressed()) RotateBody(-turn);
  else if (found(rightInput, "the button on \"Right\"") && rightInput->isPressed()) RotateBody(turn);
  else RotateBody(0);
}

void CraneControl::RotateBody(float horizontal) {
  body->transform().rotate(Vec3(0, horizontal, 0), Space::Self);
}

void CraneControl::triggerEnter(Collider& other) {
  // Contact only shows the button. frameTick still checks the mission part, so a press in the
  // wrong phase moves no sand and leaves the timer alone.
  if (other.tag() == "MainSand" && !sandPicked) showSandButton(true);
  if (other.tag() == "TruckSand" && !sandDelivered) showSandButton(true);
}

void CraneControl::triggerExit(Collider& other) {
  // Hides the button even while it is held; the timer keeps its value.
  if (other.tag() == "MainSand") showSandButton(false);
  if (other.tag() == "TruckSand") showSandButton(false);
}

void CraneControl::describe(ComponentFields<CraneControl>& f) {
  using C = CraneControl;
  f.required("body", &C::body)
      .required("craneSand", &C::craneSand)
      .inspect("sandPicked", &C::sandPicked)
      .inspect("sandDelivered", &C::sandDelivered)
      .inspect("pickSandTimer", &C::pickSandTimer)
      .inspect("jobCompletedFraction", &C::jobCompletedFraction);
}

}  // namespace wr
