#include "cameras/random_material_color.h"

#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"

namespace wr {

void RandomMaterialColor::begin() {
  Random& rng = engine().looksRandom();
  randomColorR = static_cast<std::uint8_t>(rng.range(0, 255));
  randomColorG = static_cast<std::uint8_t>(rng.range(0, 255));
  randomColorB = static_cast<std::uint8_t>(rng.range(0, 255));
  auto* renderer = getComponent<MeshRenderer>();
  if (!renderer) return;
  carMaterial = &renderer->material();
  carMaterial->color = Color{randomColorR / 255.0f, randomColorG / 255.0f, randomColorB / 255.0f, 1.0f};
}

void RandomMaterialColor::describe(ComponentFields<RandomMaterialColor>& f) {
  f.inspectValue("randomColor", [](const RandomMaterialColor& c) {
    return std::vector<int>{c.randomColorR, c.randomColorG, c.randomColorB};
  });
}

}  // namespace wr
