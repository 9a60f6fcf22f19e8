#pragma once
// Where a water jet lands. Every frame each drop of the `jets` that met a collider on its last
// step ends there: it throws a splash of droplets up off the surface, and gives a dynamic body
// it hit a push along its flight (the hose can shove a loose crate, not a parked excavator).
// Drops that meet trigger volumes fly on. It can sit on any object; it keeps no state of its own
// beyond a count.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class ParticleSystem;

class WaterImpact : public Component {
 public:
  std::vector<ParticleSystem*> jets;  // the water whose landing this shows (scene)
  ParticleSystem* splash = nullptr;   // droplets thrown up where a drop lands; null: none shown
  int dropletsPerImpact = 2;
  float splashSpeed = 0.25f;          // droplet speed as a share of the drop's speed at impact
  float dropMass = 0.01f;             // kg a drop carries into a body it hits
  unsigned layerMask = ~0u;           // what the water can hit

  int impacts() const { return impacts_; }  // drops landed since the scene began
  void frameTick() override;
  static void describe(ComponentFields<WaterImpact>& f);

 private:
  int impacts_ = 0;
};

}  // namespace wr
