#pragma once
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

// Has the minimap camera draw every object with one unlit shader.
class MinimapCameraNoShadows : public Component {
 public:
  bool unlitShader = true;

  void begin() override;
  static void describe(ComponentFields<MinimapCameraNoShadows>& f) {
    f.field("unlitShader", &MinimapCameraNoShadows::unlitShader);
  }
};

}  // namespace wr
