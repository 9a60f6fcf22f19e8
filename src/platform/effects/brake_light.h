#pragma once
// A vehicle's brake lamps: the lamp renderers glow while the driver brakes. The brake input comes
// from whatever component at or above this object implements BrakeSignalSource (the vehicle's
// drive model), so that this package needs nothing of the game's own.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class MeshRenderer;

class BrakeSignalSource {
 public:
  virtual ~BrakeSignalSource() = default;
  virtual float brakeInput() const = 0;  // 0 .. 1
};

class BrakeLight : public Component {
 public:
  std::vector<MeshRenderer*> lamps;  // the MeshRenderer on this object when empty
  Color offColor{0.35f, 0.05f, 0.05f, 1};
  Color onColor{1.0f, 0.1f, 0.1f, 1};
  float threshold = 0.05f;  // brake input above which the lamps are lit

  bool lit() const { return lit_; }
  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<BrakeLight>& f);

 private:
  const BrakeSignalSource* brakes_ = nullptr;
  bool lit_ = false;
};

}  // namespace wr
