#include "traffic/give_way_zone.h"

#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "traffic/car_prop_engine.h"

namespace wr {

namespace {
constexpr float kSameLane = 2.5f;  // metres to either side of the waiting car's line of travel
}  // namespace

void GiveWayZone::begin() {
  for (const CarPropEngine* car : scene().findComponents<CarPropEngine>()) traffic_.push_back(car);
}

Vec3 GiveWayZone::crossingPoint() const { return transform().transformPoint(crossingOffset); }

bool GiveWayZone::crossing(const RigidBody* body, const Transform& waiting) const {
  if (!body) return false;
  const Vec3 at = body->transform().position(), middle = crossingPoint();
  const float dx = at.x - middle.x, dz = at.z - middle.z;
  if (dx * dx + dz * dz > clearRadius * clearRadius) return false;
  const Vec3 v = body->velocity();
  if (v.x * v.x + v.z * v.z <= movingAbove * movingAbove) return false;
  // Something behind the waiting car in its own lane reaches the crossing only after it: waiting
  // for it would hold both for good (the player queued behind a car at the line).
  const Vec3 ahead = waiting.forward(), from = at - waiting.position();
  const float along = ahead.x * from.x + ahead.z * from.z;
  const float aside = std::abs(ahead.x * from.z - ahead.z * from.x);
  return !(along < 0 && aside < kSameLane);
}

bool GiveWayZone::crossingBusy(const CarPropEngine& waiting) const {
  // The player's vehicle is created with the race scene, before anything begins; a scene without
  // one (a test of traffic alone) is looked at once.
  if (!lookedForPlayer_) {
    lookedForPlayer_ = true;
    if (const SceneObject* player = scene().findWithTag("Player")) player_ = player->getComponentInParent<RigidBody>();
  }
  const Transform& at = waiting.transform();
  if (crossing(player_, at)) return true;
  for (const CarPropEngine* car : traffic_) {
    if (car == &waiting || car->givingWayAt || !car->object().activeInHierarchy()) continue;
    if (crossing(car->getComponent<RigidBody>(), at)) return true;
  }
  return false;
}

void GiveWayZone::describe(ComponentFields<GiveWayZone>& f) {
  f.field("crossingOffset", &GiveWayZone::crossingOffset)
      .field("clearRadius", &GiveWayZone::clearRadius)
      .field("movingAbove", &GiveWayZone::movingAbove);
}

}  // namespace wr
