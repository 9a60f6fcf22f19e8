#include "cameras/smooth_follow.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace wr {
namespace {
Transform* findTarget(Scene& scene) {
  SceneObject* o = scene.findWithTag("Target");
  return o ? &o->transform() : nullptr;
}
}  // namespace

void SmoothFollow::begin() {
  target = findTarget(scene());
  // The chase view means normal speed; without a target the scale is left to the race.
  if (target) engine().setTimeScale(1);
}

void SmoothFollow::lateTick() {
  if (!target) target = findTarget(scene());
  if (!target) return;

  const float wantedAngle = target->eulerAngles().y;
  const float wantedHeight = target->position().y + height;
  float currentAngle = transform().eulerAngles().y;
  float currentHeight = transform().position().y;

  const float dt = time().deltaTime;
  // The short way round: from 5 to 355 degrees is -10, not +350.
  currentAngle = math::lerpAngle(currentAngle, wantedAngle, rotationDamping * dt);
  currentHeight = math::lerp(currentHeight, wantedHeight, heightDamping * dt);

  const Vec3 behind = math::angleAxis(currentAngle, math::kUp) * math::kForward;
  Vec3 position = target->position() - behind * distance;
  position.y = currentHeight;
  transform().setPosition(position);
  transform().lookAt(*target);
}

void SmoothFollow::describe(ComponentFields<SmoothFollow>& f) {
  f.inspect("target", &SmoothFollow::target)
      .inspect("distance", &SmoothFollow::distance)
      .inspect("height", &SmoothFollow::height);
}

}  // namespace wr
