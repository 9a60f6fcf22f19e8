#include "platform/effects/water_impact.h"

#include <algorithm>

#include "platform/component_registry.h"
#include "platform/effects/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace wr {

void WaterImpact::frameTick() {
  if (jets.empty()) return;
  PhysicsWorld& world = PhysicsWorld::of(scene());
  for (ParticleSystem* jet : jets) {
    if (!jet) continue;
    jet->removeIf([&](const ParticleSystem::Particle& p) {
      // The segment the drop flew on its last step; each step is looked at once, since the
      // emitter moves it on before the next look.
      const Vec3 step = p.position - p.previous;
      const float len = glm::length(step);
      if (len < 1e-5f) return false;
      RaycastHit hit;
      if (!world.raycast(p.previous, step / len, hit, len, layerMask, QueryTriggers::Ignore)) return false;
      ++impacts_;
      const float speed = glm::length(p.velocity);
      if (splash && dropletsPerImpact > 0) {
        // Mostly up off the surface, partly on along the jet: water glances off what it hits.
        const Vec3 along = speed > 1e-4f ? p.velocity / speed : -hit.normal;
        const Vec3 bounce = along - 2 * glm::dot(along, hit.normal) * hit.normal;
        splash->emitAt(dropletsPerImpact, hit.point + hit.normal * 0.05f, hit.normal + bounce * 0.6f,
                       speed * std::max(0.0f, splashSpeed));
      }
      if (hit.collider && dropMass > 0)
        if (RigidBody* body = hit.collider->attachedRigidbody(); body && !body->isKinematic)
          body->addForceAtPosition(p.velocity * dropMass, hit.point, ForceMode::Impulse);
      return true;
    });
  }
}

void WaterImpact::describe(ComponentFields<WaterImpact>& f) {
  f.field("jets", &WaterImpact::jets)
      .field("splash", &WaterImpact::splash)
      .field("dropletsPerImpact", &WaterImpact::dropletsPerImpact)
      .field("splashSpeed", &WaterImpact::splashSpeed)
      .field("dropMass", &WaterImpact::dropMass)
      .field("layerMask", &WaterImpact::layerMask);
  f.inspect("impacts", &WaterImpact::impacts_);
}

}  // namespace wr
