#include "vehicle/car_user_control.h"

#include "platform/engine.h"
#include "vehicle/car_controller.h"

namespace wr {

void CarUserControl::created() { m_Car = getComponent<CarController>(); }

void CarUserControl::physicsTick() {
  // With the controls off the wheels keep whatever the last Move gave them.
  if (!m_Car || !m_Car->controlsEnabled) return;
  const Input& input = engine().input();
  const float h = input.axis("Horizontal");
  const float v = input.axis("Vertical");
  const float handbrake = input.axis("Jump");
  // The vertical axis is both pedals: its positive part drives, its negative part brakes or reverses.
  m_Car->Move(h, v, v, handbrake);
}

void CarUserControl::describe(ComponentFields<CarUserControl>& f) { f.inspect("m_Car", &CarUserControl::m_Car); }

}  // namespace wr
