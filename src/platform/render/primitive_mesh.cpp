#include "platform/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace wr {

namespace {

std::uint16_t addVertex(MeshData& m, Vec3 p, Vec3 n, float u, float v) {
  m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
  return static_cast<std::uint16_t>(m.vertices.size() - 1);
}

// A flat quad a, b, c, d listed counter-clockwise seen from the side `n` points to.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const auto i = addVertex(m, a, n, 0, 1);
  addVertex(m, b, n, 1, 1);
  addVertex(m, c, n, 1, 0);
  addVertex(m, d, n, 0, 0);
  m.indices.insert(m.indices.end(), {i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2), i,
                                     static_cast<std::uint16_t>(i + 2), static_cast<std::uint16_t>(i + 3)});
}

void buildBox(MeshData& m) {
  const float h = 0.5f;
  // For each face: its normal and two in-plane axes with right x up = normal.
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    const Vec3 up = std::abs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Vec3 right = glm::cross(up, n);
    const Vec3 c = n * h;
    addQuad(m, c - right * h - up * h, c + right * h - up * h, c + right * h + up * h, c - right * h + up * h, n);
  }
}

void buildPlane(MeshData& m) {
  addQuad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
}

// A ring of `segments` + 1 vertices (the seam doubled for texture coordinates) at height y.
void ring(MeshData& m, int segments, float y, float radius, float normalY, float v) {
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * math::kPi * i / segments;
    const Vec3 dir(std::cos(a), 0, std::sin(a));
    Vec3 n = dir * std::sqrt(std::max(0.0f, 1 - normalY * normalY));
    n.y = normalY;
    addVertex(m, dir * radius + Vec3(0, y, 0), n, static_cast<float>(i) / segments, v);
  }
}

// Joins consecutive rings that start at `first`, each `segments` + 1 long.
void stitch(MeshData& m, std::uint16_t first, int rings, int segments) {
  const int stride = segments + 1;
  for (int r = 0; r + 1 < rings; ++r)
    for (int i = 0; i < segments; ++i) {
      const auto a = static_cast<std::uint16_t>(first + r * stride + i);
      const auto b = static_cast<std::uint16_t>(a + 1);
      const auto c = static_cast<std::uint16_t>(a + stride);
      const auto d = static_cast<std::uint16_t>(c + 1);
      // Rings go upwards and angles turn from +X towards +Z, so this order faces outwards.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
}

void cap(MeshData& m, int segments, float y, bool top) {
  const Vec3 n(0, top ? 1.0f : -1.0f, 0);
  const auto centre = addVertex(m, {0, y, 0}, n, 0.5f, 0.5f);
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * math::kPi * i / segments;
    addVertex(m, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
  }
  for (int i = 0; i < segments; ++i) {
    const auto a = static_cast<std::uint16_t>(centre + 1 + i);
    const auto b = static_cast<std::uint16_t>(a + 1);
    if (top) m.indices.insert(m.indices.end(), {centre, b, a});
    else m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

void buildCylinder(MeshData& m, int segments) {
  const auto first = static_cast<std::uint16_t>(m.vertices.size());
  ring(m, segments, -0.5f, 0.5f, 0, 1);
  ring(m, segments, 0.5f, 0.5f, 0, 0);
  stitch(m, first, 2, segments);
  cap(m, segments, 0.5f, true);
  cap(m, segments, -0.5f, false);
}

// A sphere of radius 0.5 whose equator is stretched into a straight band of `band` height
// (0 for a sphere). The capsule's band takes half the height and its end caps are squashed
// to a quarter, so that the usual capsule size (1, 2, 1) gives round ends.
void buildRounded(MeshData& m, int segments, float capHeight, float band) {
  const float radius = 0.5f;
  const int quarter = std::max(2, segments / 4);
  const auto first = static_cast<std::uint16_t>(m.vertices.size());
  int rings = 0;
  for (int hemi = 0; hemi < 2; ++hemi)
    for (int k = 0; k <= quarter; ++k) {
      // From the south pole up to the equator, then from the equator up to the north pole.
      const float phi = hemi == 0 ? -math::kPi / 2 + (math::kPi / 2) * k / quarter : (math::kPi / 2) * k / quarter;
      const float y = capHeight * std::sin(phi) + (hemi == 0 ? -band / 2 : band / 2);
      ring(m, segments, y, radius * std::cos(phi), std::sin(phi), 0.5f - y);
      ++rings;
    }
  stitch(m, first, rings, segments);
}

}  // namespace

MeshData buildPrimitive(PrimitiveMesh mesh, int segments) {
  segments = std::clamp(segments, 3, 64);
  MeshData m;
  switch (mesh) {
    case PrimitiveMesh::Box: buildBox(m); break;
    case PrimitiveMesh::Plane: buildPlane(m); break;
    case PrimitiveMesh::Cylinder: buildCylinder(m, segments); break;
    case PrimitiveMesh::Sphere: buildRounded(m, segments, 0.5f, 0); break;
    case PrimitiveMesh::Capsule: buildRounded(m, segments, 0.25f, 0.5f); break;
  }
  return m;
}

}  // namespace wr
