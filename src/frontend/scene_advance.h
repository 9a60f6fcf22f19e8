#pragma once
// A stand-in for the front-end screens until the real boot, loading, menu and level-selection
// components replace it: after a short wait in real time it loads the next scene in build order,
// or the scene named by `sceneName`.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class SceneAdvance : public Component {
 public:
  float delaySeconds = 1;  // real seconds
  std::string sceneName;   // empty: the next scene in build order

  void begin() override;
  static void describe(ComponentFields<SceneAdvance>& f) {
    f.field("delaySeconds", &SceneAdvance::delaySeconds).field("sceneName", &SceneAdvance::sceneName);
  }

 private:
  TimedSequence Advance();
};

}  // namespace wr
