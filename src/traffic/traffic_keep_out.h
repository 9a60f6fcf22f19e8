#pragma once
// Ground that traffic never drives on: the yard, where the player stops for the crane. A trigger
// volume carrying one puts a traffic car that touches it straight back at its last saved spot on
// its road, blinking, as a respawn does; a car that strays off its road into the yard is gone
// before it can stand in the way of a delivery. No behaviour of its own.
//
// The volume belongs on kRayIgnoredLayer (the traffic's rays would take it for an obstacle),
// needs no tag, and must not cover a traffic road: a car is saved only on its road.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class TrafficKeepOut : public Component {
 public:
  static void describe(ComponentFields<TrafficKeepOut>& f);
};

}  // namespace wr
