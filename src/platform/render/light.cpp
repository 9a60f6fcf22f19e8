#include "platform/render/light.h"

#include "platform/component_registry.h"

namespace wr {

void Light::describe(ComponentFields<Light>& f) {
  f.field("lightType", &Light::type);  // "type" names the component in scene files
  f.field("color", &Light::color);
  f.field("intensity", &Light::intensity);
  f.field("range", &Light::range);
  f.field("ambient", &Light::ambient);
}

}  // namespace wr
