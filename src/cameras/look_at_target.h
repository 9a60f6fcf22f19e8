#pragma once
// The finish-direction marker: points at the finish zone that is active. The race controller
// rewrites `target` as the mission moves between the zones.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class LookAtTarget : public Component {
 public:
  SceneObject* target = nullptr;  // at begin the object tagged "Finish"; then set by the race

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<LookAtTarget>& f) { f.inspect("target", &LookAtTarget::target); }
};

}  // namespace wr
