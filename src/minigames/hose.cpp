#include "minigames/hose.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/particle_system.h"
#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"

namespace wr {

void Hose::frameTick() {
  const float target = waterButtonControl ? maxPower : minPower;
  const float t = std::clamp(time().deltaTime * changeSpeed, 0.0f, 1.0f);
  m_Power += (target - m_Power) * t;

  // A key for trying the look without the spray; a hose without the renderer has nothing to switch.
  if (engine().input().keyDown("1") && optionalRef(systemRenderer, "systemRenderer"))
    systemRenderer->setEnabled(!systemRenderer->isEnabled());

  const bool flowing = m_Power > minPower * 1.1f;
  for (ParticleSystem* jet : hoseWaterSystems) {
    if (!jet) continue;
    jet->startSpeed = m_Power;
    jet->emissionEnabled = flowing;
  }
  if (waterSound) {
    const float pressure = std::clamp((m_Power - minPower) / std::max(maxPower - minPower, 1e-3f), 0.0f, 1.0f);
    waterSound->fadeTo(flowing ? waterVolume * (0.4f + 0.6f * pressure) : 0.0f, 0.2f);
  }
}

void Hose::describe(ComponentFields<Hose>& f) {
  f.field("maxPower", &Hose::maxPower)
      .field("minPower", &Hose::minPower)
      .field("changeSpeed", &Hose::changeSpeed)
      .field("hoseWaterSystems", &Hose::hoseWaterSystems)
      .field("systemRenderer", &Hose::systemRenderer)
      .field("waterButtonControl", &Hose::waterButtonControl)
      .field("waterSound", &Hose::waterSound)
      .field("waterVolume", &Hose::waterVolume)
      .inspect("m_Power", &Hose::m_Power);
}

}  // namespace wr
