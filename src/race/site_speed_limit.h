#pragma once
// The site's speed limit for the player's vehicle: walking pace close to the zone it drives to,
// eased in over the last tens of metres of the approach as a steady slowing (about 60 m from the
// top speeds of 80-90 km/h), so that a driver holding the accelerator arrives at the zone slowly
// enough to brake to a stop inside it, and loses little time on the way.
namespace wr {

struct SiteSpeedLimit {
  static constexpr float kSitePace = 15 / 3.6f;        // m/s: the limit shown on site
  static constexpr float kSitePaceKmh = 15;            // the same, as the sign says it
  static constexpr float kSiteRadius = 12;             // m from the zone's middle held at the site pace
  static constexpr float kEaseDeceleration = 4;        // m/s^2: how hard the limit slows the vehicle
  // The top speed allowed `distance` metres from the active zone's middle, m/s. Far out it is
  // higher than any vehicle's top speed.
  static float at(float distance);
  static constexpr float kAnnounceRadius = 80;  // m: the screen shows the limit from here in
  // Whether the screen shows the limit to a vehicle that far from the zone's middle.
  static bool onSite(float distance) { return distance <= kAnnounceRadius; }
};

}  // namespace wr
