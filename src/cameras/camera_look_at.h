#pragma once
// Keeps a camera pointed at the site dumper ("SiteDumper").
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CameraLookAt : public Component {
 public:
  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<CameraLookAt>& f) { f.inspect("target", &CameraLookAt::target); }

 private:
  Transform* target = nullptr;
};

}  // namespace wr
