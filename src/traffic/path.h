#pragma once
// The object holding a traffic loop's waypoints (its descendants, in hierarchy order). It only
// keeps the loop for the level designer's view: the colour of its lines and its own copy of the
// waypoints; the cars collect their route themselves and this takes no part in play.
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class Path : public Component {
 public:
  Color lineColor{1, 1, 1, 1};  // lines between consecutive waypoints and back to the first
  std::vector<Transform*> nodes;  // the waypoints, collected when created

  void created() override;
  static void describe(ComponentFields<Path>& f);
};

}  // namespace wr
