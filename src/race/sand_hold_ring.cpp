#include "race/sand_hold_ring.h"

#include <algorithm>

#include "platform/scene.h"
#include "platform/ui/image.h"
#include "race/crane_job.h"

namespace wr {

float SandHoldRing::HoldShare(float pickTimer) { return std::clamp((kHoldSeconds - pickTimer) / kHoldSeconds, 0.0f, 1.0f); }

// The button comes back with the crane's timer where the last step left it: the ring shows that
// from the moment it appears, not what it showed when the button went away.
void SandHoldRing::enabled() { frameTick(); }

void SandHoldRing::begin() { frameTick(); }

void SandHoldRing::frameTick() {
  if (!ring) ring = object().getComponent<Image>();
  // Only the crane truck carries a crane: with another vehicle the ring stays empty.
  if (!crane) crane = scene().findComponent<CraneJob>();
  if (found(ring, "an Image for the ring")) ring->fillAmount = crane ? HoldShare(crane->pickTimer()) : 0.0f;
}

void SandHoldRing::describe(ComponentFields<SandHoldRing>& f) {
  f.field("ring", &SandHoldRing::ring).inspectValue("share", [](const SandHoldRing& r) {
    return r.ring ? r.ring->fillAmount : 0.0f;
  });
}

}  // namespace wr
