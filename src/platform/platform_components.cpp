/*
 * Runs the seven modules' registration functions one after another, physics first and ads last.
 */
#include "platform/platform_components.h"

namespace wr {

void registerPlatformComponents() {
  registerPhysicsComponents();
  registerRenderComponents();
  registerUiComponents();
  registerInputComponents();
  registerAudioComponents();
  registerEffectsComponents();
  registerAdComponents();
}

}  // namespace wr
