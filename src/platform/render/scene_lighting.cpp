#include "platform/render/scene_lighting.h"

#include <algorithm>

#include "platform/render/light.h"
#include "platform/transform.h"

namespace wr {

SceneLighting gatherLighting(const std::vector<const Light*>& lights) {
  SceneLighting l;
  bool ambientSet = false;
  for (const Light* light : lights) {
    const Vec3 c = Vec3(light->color.r, light->color.g, light->color.b) * std::max(light->intensity, 0.0f);
    if (light->type == LightType::Directional) {
      if (l.hasSun) continue;
      l.hasSun = true;
      l.sunDir = glm::normalize(light->transform().forward());
      l.sunColor = c;
      l.ambient = Vec3(light->ambient.r, light->ambient.g, light->ambient.b);
      ambientSet = true;
    } else if (l.points < 4) {
      l.pointPos[l.points] = light->transform().position();
      l.pointColor[l.points] = c;
      l.pointRange[l.points] = std::max(light->range, 0.01f);
      ++l.points;
    }
  }
  if (!ambientSet) l.sunDir = glm::normalize(l.sunDir);
  return l;
}

}  // namespace wr
