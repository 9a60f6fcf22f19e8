#include "traffic/give_way_zone.h"

#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "traffic/car_prop_engine.h"

namespace wr {

void GiveWayZone::begin() {
  for (const CarPropEngine* car : scene().findComponents<CarPropEngine>()) traffic_.push_back(car);
}

Vec3 GiveWayZone::crossingPoint() const { return transform().transformPoint(crossingOffset); }

bool GiveWayZone::crossing(const RigidBody* body) const {
  if (!body) return false;
  const Vec3 at = body->transform().position(), middle = crossingPoint();
  const float dx = at.x - middle.x, dz = at.z - middle.z;
  if (dx * dx + dz * dz > clearRadius * clearRadius) return false;
  const Vec3 v = body->velocity();
  return v.x * v.x + v.z * v.z > movingAbove * movingAbove;
}

bool GiveWayZone::crossingBusy(const CarPropEngine& waiting) const {
  // The player's vehicle is created with the race scene, before anything begins; a scene without
  // one (a test of traffic alone) is looked at once.
  if (!lookedForPlayer_) {
    lookedForPlayer_ = true;
    if (const SceneObject* player = scene().findWithTag("Player")) player_ = player->getComponentInParent<RigidBody>();
  }
  if (crossing(player_)) return true;
  for (const CarPropEngine* car : traffic_) {
    if (car == &waiting || car->givingWayAt || !car->object().activeInHierarchy()) continue;
    if (crossing(car->getComponent<RigidBody>())) return true;
  }
  return false;
}

void GiveWayZone::describe(ComponentFields<GiveWayZone>& f) {
  f.field("crossingOffset", &GiveWayZone::crossingOffset)
      .field("clearRadius", &GiveWayZone::clearRadius)
      .field("movingAbove", &GiveWayZone::movingAbove);
}

}  // namespace wr
