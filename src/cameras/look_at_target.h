#pragma once
// The finish-direction marker: points at the finish zone that is active. The race controller
// rewrites `target` as the mission moves between the zones. Short of the yard it points along the
// level's streets instead (a point ahead on the "PlayerRoute"): a newcomer who followed it
// straight at the zone drove into the blocks between the roads.
#include "cameras/player_route.h"
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class LookAtTarget : public Component {
 public:
  SceneObject* target = nullptr;  // at begin the object tagged "Finish"; then set by the race

  void begin() override;
  void frameTick() override;

 private:
  static constexpr float kRouteLookAhead = 18;  // metres along the route

  PlayerRoute route_;
  bool lookedForRoute_ = false;
  static void describe(ComponentFields<LookAtTarget>& f) { f.inspect("target", &LookAtTarget::target); }
};

}  // namespace wr
