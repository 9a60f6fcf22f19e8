#pragma once
// The centre line of a road: corner points joined by straights, each corner rounded by an arc
// of its own radius that meets both straights at a tangent. A loop closes from its last corner
// back to its first; an open street starts at its first point and ends at its last, whose
// radii are ignored. Coordinates are the ground plane's (x right, z forward, metres); a yaw is
// degrees about +Y, 0 along +Z and 90 along +X, as the engine turns objects.
#include <stdexcept>
#include <string>
#include <vector>

namespace wr::level {

struct Vec2d {
  double x = 0, z = 0;
};

struct Corner {
  Vec2d at;
  double radius = 0;  // 0 leaves a sharp corner
  double limit = 0;   // speed limit of a brake zone before the corner; 0 for none
};

// One point of the centre line.
struct RoadPoint {
  Vec2d at;
  double yaw = 0;     // heading of the road here
  double radius = 0;  // radius of the arc it lies on, 0 on a straight
  double turn = 0;    // +1 on a right-hand arc, -1 on a left-hand one, 0 on a straight
  double along = 0;   // distance from the start of the line
};

// A straight or an arc of the centre line.
struct Piece {
  Vec2d from, to;
  double length = 0;
  double radius = 0;  // 0: straight
  Vec2d centre;       // arcs only
  double turn = 0;    // +1 right, -1 left
  double startYaw = 0;
  int corner = -1;    // arcs: the corner it rounds
};

class RoadShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CentreLine {
 public:
  // Fails when a corner's arc would not fit between its neighbours or two points coincide.
  CentreLine(std::vector<Corner> corners, bool closed, const std::string& name);

  const std::vector<Piece>& pieces() const { return pieces_; }
  const std::vector<Corner>& corners() const { return corners_; }
  bool closed() const { return closed_; }
  double length() const { return length_; }
  // The point `s` metres along the line (wrapped round a loop, clamped on a street).
  RoadPoint at(double s) const;
  // Points at most `spacing` apart along the whole line, arcs cut finer (`arcStep` degrees at
  // most) so that chords stay close to them. A loop's last point is not repeated.
  std::vector<RoadPoint> sample(double spacing, double arcStep = 15) const;
  // The arc piece of a rounded corner, or null.
  const Piece* arcOf(int corner) const;

 private:
  std::vector<Corner> corners_;
  bool closed_;
  std::vector<Piece> pieces_;
  double length_ = 0;
};

double yawOf(const Vec2d& direction);
Vec2d forwardOf(double yaw);
// The right-hand side of a heading.
Vec2d rightOf(double yaw);
inline Vec2d operator+(Vec2d a, Vec2d b) { return {a.x + b.x, a.z + b.z}; }
inline Vec2d operator-(Vec2d a, Vec2d b) { return {a.x - b.x, a.z - b.z}; }
inline Vec2d operator*(Vec2d a, double k) { return {a.x * k, a.z * k}; }
double distance(Vec2d a, Vec2d b);

}  // namespace wr::level
