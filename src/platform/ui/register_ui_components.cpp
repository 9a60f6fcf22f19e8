#include "platform/component_registry.h"
#include "platform/platform_components.h"

namespace wr {

void registerUiComponents() {}

}  // namespace wr
