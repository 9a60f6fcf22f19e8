#include "race/speedometer.h"

#include <cmath>

#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text_label.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"

namespace wr {

std::string Speedometer::SpeedLabel(float metresPerSecond) {
  return std::to_string(static_cast<int>(std::lround(std::abs(metresPerSecond) * kKmhPerMetrePerSecond))) + " km/h";
}

void Speedometer::begin() {
  raceController = scene().findComponent<RaceController>();
  OSD = scene().findComponent<OnScreenDisplay>();
  found(raceController, "the RaceController");
  found(OSD, "the OnScreenDisplay");
}

void Speedometer::frameTick() {
  if (!raceController) return;
  // The body's own speed, so that every vehicle shows it, whatever drives it.
  const SceneObject* car = raceController->playerCar();
  const RigidBody* body = car ? car->getComponent<RigidBody>() : nullptr;
  speedText->setText(SpeedLabel(body ? glm::length(body->velocity()) : 0.0f));
  // Shown with the steering controls: from 8 seconds before the start until the race is decided.
  const CanvasGroup* controls = OSD ? OSD->controlsGroup : nullptr;
  const bool driving = controls && controls->object().activeInHierarchy() && controls->alpha > 0 &&
                       !raceController->raceCompleted;
  group->alpha = driving ? 1.0f : 0.0f;
}

void Speedometer::describe(ComponentFields<Speedometer>& f) {
  f.required("speedText", &Speedometer::speedText)
      .required("group", &Speedometer::group)
      .inspectValue("label", [](const Speedometer& s) { return s.speedText ? s.speedText->text : std::string(); });
}

}  // namespace wr
