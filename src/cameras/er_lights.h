#pragma once
// A blinking emergency light: dark until startTimer runs out, then one second at intensity 4 and
// one second dark, over and over (game time).
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class Light;

class ERLights : public Component {
 public:
  float startTimer = 0;  // seconds of game time; the scene value delays the first flash

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<ERLights>& f);

 private:
  Light* light = nullptr;
};

}  // namespace wr
