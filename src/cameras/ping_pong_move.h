#pragma once
// Swings its object one world unit either side of the midpoint between its start and
// desiredPos, with a period of pi seconds of game time.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class PingPongMove : public Component {
 public:
  Vec3 desiredPos{0};  // world point that fixes the swing's direction and centre

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<PingPongMove>& f);

 private:
  Vec3 center{0};
  Vec3 direction{0};  // unit; zero when desiredPos is the start, and the object then stays put
};

}  // namespace wr
