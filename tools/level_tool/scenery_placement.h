#pragma once
// The scenery of a place (ITEM in level_builder.h): boxes, rows of them, ground decals and the
// kinds of scenery_kit.h, each checked as it is placed: its footprint must stay off the roads
// with their barriers and off the ground kept clear for the player, and no two footprints may
// overlap.
#include <string>
#include <vector>

#include "level_tool/place_parts.h"

namespace wr::level {

class SceneryPlacement {
 public:
  explicit SceneryPlacement(const PlaceLayout& layout);

  // The objects of the place's "scenery" list, in its order.
  Json place(const Json& items);

 private:
  struct Placed {
    std::string name;
    Vec2d at;
    double yaw, across, along;
  };

  void addKind(Json& out, const std::string& kind, const Json& item);
  void checkApart(const Placed& a) const;
  void checkFootprint(const std::string& name, Vec2d at, double yaw, double sx, double sz);
  Json box(const std::string& name, Vec2d at, double y, double yaw, double sx, double sy, double sz, const Json& color,
           bool solid);

  const PlaceLayout& layout_;
  std::vector<Placed> placed_;  // the ground each item stands on so far
};

}  // namespace wr::level
