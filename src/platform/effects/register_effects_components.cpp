#include "platform/component_registry.h"
#include "platform/effects/brake_light.h"
#include "platform/effects/engine_sound.h"
#include "platform/effects/impact_effects.h"
#include "platform/effects/particle_system.h"
#include "platform/effects/water_impact.h"
#include "platform/effects/wheel_effects.h"
#include "platform/platform_components.h"

namespace wr {

void registerEffectsComponents() {
  auto& r = ComponentRegistry::global();
  r.add<ParticleSystem>("ParticleSystem");
  r.add<WheelEffects>("WheelEffects");
  r.add<EngineSound>("EngineSound");
  r.add<BrakeLight>("BrakeLight");
  r.add<ImpactEffects>("ImpactEffects");
  r.add<WaterImpact>("WaterImpact");
}

}  // namespace wr
