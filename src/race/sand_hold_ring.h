#pragma once
// A ring round the sand button that fills as the button is held, up to the crane's 2 seconds of
// game time. The crane adds holds up, so a released button keeps its share of the ring.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class Image;
class CraneJob;

class SandHoldRing : public Component {
 public:
  static constexpr float kHoldSeconds = 2;  // the crane's hold for one pick or delivery, game seconds
  Image* ring = nullptr;  // scene: a radial-fill image; its fill is the share of the hold done

  // The share of the hold done when the crane still wants `pickTimer` seconds, 0..1.
  static float HoldShare(float pickTimer);

  void enabled() override;
  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<SandHoldRing>& f);

 private:
  CraneJob* crane = nullptr;  // on the player's vehicle
};

}  // namespace wr
