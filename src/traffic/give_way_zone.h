#pragma once
// A give-way line before a crossing: a trigger volume on the approach of the road that gives way,
// with the crossing's middle `crossingOffset` ahead in its own frame. A traffic car inside the
// volume holds (no motor, brakes on) while anything moves through the crossing: the player's
// vehicle, or a traffic car that is not itself waiting at a give-way line. Cars waiting at lines
// never hold each other, so two minor roads cannot lock a crossing; the road without lines has the
// right of way. The player counts only while moving, so a player who stops to let the traffic
// by is let by in turn, and never from behind the waiting car in its lane, where it can only
// follow it.
//
// The volume belongs on kRayIgnoredLayer (the traffic's rays would take it for an obstacle) and
// needs no tag. The level tool places one on each road that gives way, its far edge at the line.
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class CarPropEngine;
class RigidBody;
class Transform;

class GiveWayZone : public Component {
 public:
  Vec3 crossingOffset{0, 0, 10};  // the middle of the crossing, metres in the zone's own frame
  float clearRadius = 12;         // metres round that middle that must be clear of moving vehicles
  float movingAbove = 1.5f;       // m/s: anything slower is standing, not crossing

  Vec3 crossingPoint() const;
  // Whether `waiting`, at this line, must hold this physics step.
  bool crossingBusy(const CarPropEngine& waiting) const;

  void begin() override;
  static void describe(ComponentFields<GiveWayZone>& f);

 private:
  bool crossing(const RigidBody* body, const Transform& waiting) const;
  std::vector<const CarPropEngine*> traffic_;  // the scene's cars, found once: traffic is never created later
  mutable const RigidBody* player_ = nullptr;
  mutable bool lookedForPlayer_ = false;
};

}  // namespace wr
