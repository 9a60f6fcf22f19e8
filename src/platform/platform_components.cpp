#include "platform/platform_components.h"

#include "platform/component_registry.h"

namespace wr {

void registerPlatformComponents() {}

}  // namespace wr
