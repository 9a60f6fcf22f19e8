#include "platform/component_registry.h"
#include "platform/platform_components.h"

namespace wr {

void registerAudioComponents() {}

}  // namespace wr
