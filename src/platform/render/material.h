#pragma once
// A surface's look: a main colour (and an optional texture). Each renderer owns its instance,
// so changing one renderer's material changes no other object.
#include <memory>
#include <string>

#include "platform/math.h"

namespace wr {

class Texture;

class Material {
 public:
  Color color{1, 1, 1, 1};
  const Texture* texture = nullptr;
  bool unlit = false;
};

}  // namespace wr
