#include "cameras/er_lights.h"

#include "platform/engine.h"
#include "platform/render/light.h"

namespace wr {

void ERLights::begin() {
  light = getComponent<Light>();
  if (found(light, "a Light on its object")) light->intensity = 0;
}

void ERLights::frameTick() {
  startTimer -= time().deltaTime;
  if (!light) return;
  if (startTimer <= 0 && startTimer > -1) light->intensity = 4;
  // An overshoot such as -1.01 is dropped by the reset, so a cycle lasts slightly over two
  // seconds.
  if (startTimer < -1) {
    startTimer = 1;
    light->intensity = 0;
  }
}

void ERLights::describe(ComponentFields<ERLights>& f) { f.field("startTimer", &ERLights::startTimer); }

}  // namespace wr
