#include "race/dumper_marker.h"

#include <cmath>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/transform.h"
#include "race/finish_trigger.h"
#include "race/race_controller.h"

namespace wr {

void DumperMarker::begin() {
  raceController = scene().findComponent<RaceController>();
  found(raceController, "the RaceController");
  // The race controller has switched the level's mission on when the scene was created, so the
  // dumper found by name is the level's own.
  dumper = scene().find(dumperName);
  found(dumper, "the dumper named by dumperName");
  chevron->setActive(false);
}

bool DumperMarker::dumperNext() const {
  if (!raceController) return false;
  const FinishTrigger* zone = raceController->zone(1);
  return DumperIsNext(raceController->startClock && !raceController->raceCompleted,
                      zone && zone->object().activeInHierarchy());
}

void DumperMarker::frameTick() {
  const bool show = dumper && dumperNext();
  if (chevron->activeSelf() != show) chevron->setActive(show);
  if (!show) return;
  phase += time().deltaTime;
  const float bob = bobHeight * std::sin(2 * math::kPi * bobPerSecond * phase);
  transform().setPosition(dumper->transform().position() + Vec3(0, height + bob, 0));
  transform().setRotation(math::euler({0, turnPerSecond * phase, 0}));
}

void DumperMarker::describe(ComponentFields<DumperMarker>& f) {
  f.required("chevron", &DumperMarker::chevron)
      .field("dumperName", &DumperMarker::dumperName)
      .field("height", &DumperMarker::height)
      .field("bobHeight", &DumperMarker::bobHeight)
      .field("bobPerSecond", &DumperMarker::bobPerSecond)
      .field("turnPerSecond", &DumperMarker::turnPerSecond)
      .inspectValue("shown", [](const DumperMarker& m) { return m.chevron && m.chevron->activeSelf(); });
}

}  // namespace wr
