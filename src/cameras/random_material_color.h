#pragma once
// Paints a car body in a random colour of its own at begin (each channel 0..254).
#include <cstdint>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class Material;

class RandomMaterialColor : public Component {
 public:
  void begin() override;
  static void describe(ComponentFields<RandomMaterialColor>& f);

 private:
  Material* carMaterial = nullptr;  // the renderer's own instance
  std::uint8_t randomColorR = 0;
  std::uint8_t randomColorG = 0;
  std::uint8_t randomColorB = 0;
};

}  // namespace wr
