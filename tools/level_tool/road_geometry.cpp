/*
 * Turns a list of corner points into a centre line of straights and circular arcs that can be
 * queried by distance travelled. The constructor does the checking and fitting: it trims the
 * straights where arcs touch them, stores the pieces in driving order and adds up their lengths.
 * Position lookup and sampling then walk that same piece list, so distances mean the same in both.
 * On a closed road distance zero lies where the first corner's curve ends, not at the corner
 * point.
 */
#include "level_tool/road_geometry.h"

#include <algorithm>
#include <cmath>

namespace wr::level {

namespace {
constexpr double kDeg = M_PI / 180.0;

// Brings an angle into (-180, 180], so going from yaw 170 to -170 (raw -340) counts as a 20 degree
// right turn.
double wrapDegrees(double a) {
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return a;
}
// The vector must not have zero length; the constructor rejects coinciding neighbours before
// calling this.
Vec2d unit(Vec2d v) {
  const double l = std::hypot(v.x, v.z);
  return {v.x / l, v.z / l};
}
}  // namespace

// Yaw 0 points along +z and 90 along +x, so a growing yaw turns right.
double yawOf(const Vec2d& d) { return std::atan2(d.x, d.z) / kDeg; }
Vec2d forwardOf(double yaw) { return {std::sin(yaw * kDeg), std::cos(yaw * kDeg)}; }
Vec2d rightOf(double yaw) { return {std::cos(yaw * kDeg), -std::sin(yaw * kDeg)}; }
double distance(Vec2d a, Vec2d b) { return std::hypot(a.x - b.x, a.z - b.z); }

CentreLine::CentreLine(std::vector<Corner> corners, bool closed, const std::string& name)
    : corners_(std::move(corners)), closed_(closed) {
  const int n = static_cast<int>(corners_.size());
  if (n < (closed ? 3 : 2)) throw RoadShapeError(name + ": too few points");
  auto wrap = [&](int i) { return (i % n + n) % n; };
  for (int i = 0; i < n; ++i) {
    if (!closed && i == n - 1) break;
    if (distance(corners_[i].at, corners_[wrap(i + 1)].at) < 1e-6)
      throw RoadShapeError(name + ": points " + std::to_string(i) + " and " + std::to_string(wrap(i + 1)) + " coincide");
  }

  // Where each corner's arc leaves the straight before it (a) and joins the one after it (b).
  struct Round {
    Vec2d a, b;
    // t is the distance from the corner to either end of its arc; it stays 0 for a corner without
    // one.
    double t = 0, turn = 0, angle = 0, yawIn = 0;
  };
  std::vector<Round> round(n);
  for (int i = 0; i < n; ++i) {
    Round& r = round[i];
    r.a = r.b = corners_[i].at;
    const bool end = !closed && (i == 0 || i == n - 1);
    if (end || corners_[i].radius <= 0) continue;
    const Vec2d in = unit(corners_[i].at - corners_[wrap(i - 1)].at);
    const Vec2d out = unit(corners_[wrap(i + 1)].at - corners_[i].at);
    r.yawIn = yawOf(in);
    const double delta = wrapDegrees(yawOf(out) - r.yawIn);
    if (std::abs(delta) < 1e-6) continue;
    r.turn = delta > 0 ? 1 : -1;
    r.angle = std::abs(delta);
    // With radius 10 and a 90 degree turn, t = 10 * tan(45) = 10. A full reversal makes t
    // enormous, so the fit check below rejects it.
    r.t = corners_[i].radius * std::tan(r.angle * kDeg / 2);
    r.a = corners_[i].at - in * r.t;
    r.b = corners_[i].at + out * r.t;
  }
  for (int i = 0; i < n; ++i) {
    if (!closed && i == n - 1) break;
    const int j = wrap(i + 1);
    // Neighbouring arcs share one straight: two 90 degree corners of radius 10 need at least 20
    // between them.
    if (round[i].t + round[j].t > distance(corners_[i].at, corners_[j].at) + 1e-9)
      throw RoadShapeError(name + ": the curves at points " + std::to_string(i) + " and " + std::to_string(j) +
                           " do not fit between them (radius too large)");
  }

  auto straight = [&](Vec2d from, Vec2d to) {
    if (distance(from, to) < 1e-9) return;
    Piece p;
    p.from = from;
    p.to = to;
    p.length = distance(from, to);
    p.startYaw = yawOf(to - from);
    pieces_.push_back(p);
  };
  auto arc = [&](int i) {
    const Round& r = round[i];
    if (r.t <= 0) return;
    Piece p;
    p.from = r.a;
    p.to = r.b;
    p.radius = corners_[i].radius;
    p.turn = r.turn;
    p.startYaw = r.yawIn;
    // The centre lies on the side the road turns to.
    p.centre = r.a + rightOf(r.yawIn) * (p.radius * r.turn);
    p.length = p.radius * r.angle * kDeg;
    p.corner = i;
    pieces_.push_back(p);
  };
  if (closed) {
    for (int i = 0; i < n; ++i) {
      const int j = wrap(i + 1);
      straight(round[i].b, round[j].a);
      arc(j);
    }
  } else {
    for (int i = 0; i + 1 < n; ++i) {
      straight(round[i].b, round[i + 1].a);
      if (i + 1 < n - 1) arc(i + 1);
    }
  }
  for (const Piece& p : pieces_) length_ += p.length;
}

RoadPoint CentreLine::at(double s) const {
  if (closed_) {
    s = std::fmod(s, length_);
    if (s < 0) s += length_;
  } else {
    s = std::clamp(s, 0.0, length_);
  }
  double start = 0;
  for (std::size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& p = pieces_[k];
    // A distance on a joint goes to the earlier piece; the last piece also catches rounding
    // overshoot.
    if (s <= start + p.length || k + 1 == pieces_.size()) {
      const double u = std::clamp(s - start, 0.0, p.length);
      RoadPoint r;
      r.along = start + u;
      if (p.radius <= 0) {
        r.yaw = p.startYaw;
        r.at = p.from + forwardOf(p.startYaw) * u;
      } else {
        r.yaw = p.startYaw + p.turn * (u / p.radius) / kDeg;
        r.at = p.centre - rightOf(r.yaw) * (p.radius * p.turn);
        r.radius = p.radius;
        r.turn = p.turn;
      }
      return r;
    }
    start += p.length;
  }
  return {};
}

std::vector<RoadPoint> CentreLine::sample(double spacing, double arcStep) const {
  std::vector<RoadPoint> out;
  double start = 0;
  for (const Piece& p : pieces_) {
    double step = spacing;
    if (p.radius > 0) step = std::min(spacing, p.radius * arcStep * kDeg);
    // Rounds up so that no step exceeds the limit: 25 m at spacing 10 gives 3 cuts of 8.33 m. The
    // small subtraction stops rounding noise from adding a cut.
    const int cuts = std::max(1, static_cast<int>(std::ceil(p.length / step - 1e-9)));
    for (int c = 0; c < cuts; ++c) {
      RoadPoint r = at(start + p.length * c / cuts);
      // A point exactly at a piece's start belongs to that piece, not the one before it.
      if (p.radius <= 0) {
        r.radius = 0;
        r.turn = 0;
        r.yaw = p.startYaw;
      }
      out.push_back(r);
    }
    start += p.length;
  }
  // Each piece leaves out its end point, which on a closed road would repeat the first sample.
  if (!closed_) out.push_back(at(length_));
  return out;
}

// Null when the corner has no arc: an open road's end, no radius, or no change of direction. The
// pointer is into this object's pieces and must not outlive it.
const Piece* CentreLine::arcOf(int corner) const {
  for (const Piece& p : pieces_)
    if (p.corner == corner) return &p;
  return nullptr;
}

}  // namespace wr::level
