// Ray tests through our grids of the physics objects (spatial_grid.h) with our own test against
// boxes. Bullet casts a ray at a
// box with its general convex cast, whose float tolerances grow with the shape: against a box of
// a few kilometres (a whole yard as one ground box) a short wheel ray misses or lands tens of
// centimetres off. A box is a slab test in its own frame, worked in double, exact at any size.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/physics_internal.h"

namespace wr::physics {

namespace {

// The entry into a box along from..to: fraction of the segment and outward normal in world
// axes. A ray that starts inside the box does not enter it.
bool rayBox(const btBoxShape& box, const btTransform& pose, const btVector3& from, const btVector3& to, double& fraction,
            btVector3& normal) {
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3& origin = pose.getOrigin();
  const btVector3 half = box.getHalfExtentsWithMargin();
  double enter = -std::numeric_limits<double>::infinity();
  double leave = std::numeric_limits<double>::infinity();
  int axis = -1;
  double side = 0;
  for (int i = 0; i < 3; ++i) {
    // Local coordinate i: the world offset projected on the box's axis i (column i of the basis).
    double f = 0, t = 0;
    for (int k = 0; k < 3; ++k) {
      const double a = basis[k][i];
      f += a * (static_cast<double>(from[k]) - origin[k]);
      t += a * (static_cast<double>(to[k]) - origin[k]);
    }
    const double d = t - f;
    const double h = half[i];
    if (d == 0) {
      if (std::abs(f) > h) return false;
      continue;
    }
    double t0 = (-h - f) / d, t1 = (h - f) / d;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = d > 0 ? -1 : 1;  // moving up the axis, the ray comes in through the lower face
    }
    leave = std::min(leave, t1);
  }
  if (axis < 0 || enter > leave || enter < 0 || enter > 1) return false;
  fraction = enter;
  btVector3 local(0, 0, 0);
  local[axis] = static_cast<btScalar>(side);
  normal = basis * local;
  return true;
}

// Hands a compound child's hits to the caller's callback as Bullet does: part -1, the child's
// index in the triangle slot.
struct ChildResult : btCollisionWorld::RayResultCallback {
  ChildResult(btCollisionWorld::RayResultCallback& parent, int child) : parent(parent), child(child) {
    m_closestHitFraction = parent.m_closestHitFraction;
    m_flags = parent.m_flags;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    r.m_localShapeInfo = &info;
    const btScalar f = parent.addSingleResult(r, normalInWorldSpace);
    m_closestHitFraction = parent.m_closestHitFraction;
    return f;
  }
  btCollisionWorld::RayResultCallback& parent;
  int child;
};

// A ray through a flat grid: where it crosses the grid's plane inside its rectangle, as Bullet's
// triangle test finds it (a ray that starts or ends on the plane does not cross it; the normal
// faces the side the ray comes from).
void rayFlatGrid(const Collider::Impl& grid, const btCollisionObject* object, const btTransform& pose, const btVector3& from,
                 const btVector3& to, btCollisionWorld::RayResultCallback& result) {
  const btVector3 a = pose.invXform(from), b = pose.invXform(to);
  const double fa = a.y(), fb = b.y();
  if (fa * fb >= 0) return;
  const double t = fa / (fa - fb);
  const double x = a.x() + t * (static_cast<double>(b.x()) - a.x());
  const double z = a.z() + t * (static_cast<double>(b.z()) - a.z());
  if (std::abs(x) > grid.gridHalf.x() || std::abs(z) > grid.gridHalf.z()) return;
  if (!(t < result.m_closestHitFraction)) return;
  const btVector3 normal = pose.getBasis() * btVector3(0, fa > 0 ? 1 : -1, 0);
  btCollisionWorld::LocalRayResult r(object, nullptr, normal, static_cast<btScalar>(t));
  result.addSingleResult(r, true);
}

// A ray through a mesh's triangles as Bullet's triangle test takes it (in the shape's frame, a
// crossing of the triangle's plane inside its edges with Bullet's tolerance, the normal facing
// the side the ray comes from), found in the mesh's own grid: the nearest crossing is reported.
void rayTriangles(const TriangleGrid& grid, const btCollisionObject* object, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btCollisionWorld::RayResultCallback& result) {
  const btTransform toShape = pose.inverse();
  const btVector3 a = toShape * from, b = toShape * to;
  btVector3 low = a, high = a;
  low.setMin(b);
  high.setMax(b);
  btScalar nearest = result.m_closestHitFraction;
  int hitTriangle = -1;
  btVector3 hitNormal(0, 0, 0);
  grid.forEachNear(low, high, [&](int index, const btVector3* v) {
    btVector3 normal = grid.normal(index);
    const btScalar plane = grid.offset(index);
    const btScalar da = normal.dot(a) - plane, db = normal.dot(b) - plane;
    if (da * db >= btScalar(0)) return true;
    const btScalar fraction = da / (da - db);
    if (!(fraction < nearest)) return true;
    const btScalar tolerance = normal.length2() * btScalar(-0.0001);
    btVector3 point;
    point.setInterpolate3(a, b, fraction);
    const btVector3 v0p = v[0] - point, v1p = v[1] - point, v2p = v[2] - point;
    if (!(v0p.cross(v1p).dot(normal) >= tolerance) || !(v1p.cross(v2p).dot(normal) >= tolerance) ||
        !(v2p.cross(v0p).dot(normal) >= tolerance))
      return true;
    normal.normalize();
    nearest = fraction;
    hitTriangle = index;
    hitNormal = da <= btScalar(0) ? -normal : normal;
    return true;
  });
  if (hitTriangle < 0) return;
  btCollisionWorld::LocalShapeInfo info;
  info.m_shapePart = 0;
  info.m_triangleIndex = hitTriangle;
  btCollisionWorld::LocalRayResult r(object, &info, pose.getBasis() * hitNormal, nearest);
  result.addSingleResult(r, true);
}

void testShape(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose, int child,
               const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      double fraction;
      btVector3 normal;
      if (!rayBox(*static_cast<const btBoxShape*>(shape), pose, from, to, fraction, normal)) return;
      if (!(fraction < result.m_closestHitFraction)) return;
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = -1;
      info.m_triangleIndex = child;
      btCollisionWorld::LocalRayResult r(object, child >= 0 ? &info : nullptr, normal, static_cast<btScalar>(fraction));
      result.addSingleResult(r, true);
      return;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        if (result.m_closestHitFraction == 0) return;
        testShape(object, compound->getChildShape(i), pose * compound->getChildTransform(i), i, from, to, result);
      }
      return;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE:
      if (const Collider::Impl* mesh = meshColliderOf(object, shape)) {
        if (mesh->flatGrid) {
          rayFlatGrid(*mesh, object, pose, from, to, result);
          return;
        }
        if (mesh->triangleGrid) {
          rayTriangles(*mesh->triangleGrid, object, pose, from, to, result);
          return;
        }
      }
      [[fallthrough]];
    default: {
      const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
      auto* o = const_cast<btCollisionObject*>(object);  // Bullet's signature; it only reads the object
      if (child < 0) {
        btCollisionWorld::rayTestSingle(fromPose, toPose, o, shape, pose, result);
      } else {
        ChildResult childResult(result, child);
        btCollisionWorld::rayTestSingle(fromPose, toPose, o, shape, pose, childResult);
      }
    }
  }
}

// The segment from..to against boxes of world axes (slab tests; touching counts), its
// reciprocals worked out once for the many boxes one ray passes.
struct SegmentSlabs {
  SegmentSlabs(const btVector3& from, const btVector3& to) {
    for (int i = 0; i < 3; ++i) {
      origin[i] = from[i];
      const double d = static_cast<double>(to[i]) - from[i];
      flat[i] = d == 0;
      inverse[i] = flat[i] ? 0 : 1 / d;
    }
  }
  // Whether the part of the segment up to `reach` (0..1 of its length) meets the box.
  bool meets(const btVector3& low, const btVector3& high, double reach) const {
    double enter = 0, leave = reach;
    for (int i = 0; i < 3; ++i) {
      if (flat[i]) {
        if (origin[i] < low[i] || origin[i] > high[i]) return false;
        continue;
      }
      double t0 = (low[i] - origin[i]) * inverse[i], t1 = (high[i] - origin[i]) * inverse[i];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave) return false;
    }
    return true;
  }
  double origin[3], inverse[3];
  bool flat[3];
};

// The grids' cells: a car's sensor ray crosses a handful, the level's few hundred metres fit in
// a few thousand.
constexpr float kCellMetres = 8;
constexpr int kMaxCellsPerSide = 512;
// Statics wider than this (x or z) leave the extent to the others: the grids' wide lists hold them.
constexpr float kWideMetres = 64;

btVector3 proxyLow(const btCollisionObject& o) { return o.getBroadphaseHandle()->m_aabbMin; }
btVector3 proxyHigh(const btCollisionObject& o) { return o.getBroadphaseHandle()->m_aabbMax; }

}  // namespace

}  // namespace wr::physics

namespace wr {

void PhysicsWorld::Impl::refreshGrids() {
  auto filed = [](const btCollisionObject* o) { return o && o->getBroadphaseHandle(); };
  const bool fixedStale = fixedGridLayout != fixedLayout;
  if (fixedStale) {
    // The extent of the fixed objects (the wide ones aside) and of the bodies as they stand.
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
    auto extend = [&](const btCollisionObject* o) {
      const btVector3 l = physics::proxyLow(*o), h = physics::proxyHigh(*o);
      if (h.x() - l.x() > physics::kWideMetres || h.z() - l.z() > physics::kWideMetres) return;
      low.setMin(l);
      high.setMax(h);
    };
    for (Collider* c : statics)
      if (filed(c->impl()->object.get())) extend(c->impl()->object.get());
    for (auto& [id, b] : bodies)
      if (filed(b->impl()->body.get())) extend(b->impl()->body.get());
    if (low.x() > high.x()) low = high = btVector3(0, 0, 0);
    fixedGrid.reset(low, high, physics::kCellMetres, physics::kMaxCellsPerSide);
    movingGrid.reset(low, high, physics::kCellMetres, physics::kMaxCellsPerSide);
    for (Collider* c : statics) {
      const btCollisionObject* o = c->impl()->object.get();
      if (filed(o) && !c->impl()->moves) fixedGrid.add(o, physics::proxyLow(*o), physics::proxyHigh(*o));
    }
    fixedGridLayout = fixedLayout;
  }
  if (fixedStale || movingGridLayout != layout) {
    movingGrid.clear();
    for (auto& [id, b] : bodies) {
      const btCollisionObject* o = b->impl()->body.get();
      if (filed(o)) movingGrid.add(o, physics::proxyLow(*o), physics::proxyHigh(*o));
      for (Collider* t : b->impl()->triggers) {
        const btCollisionObject* to = t->impl()->object.get();
        if (filed(to)) movingGrid.add(to, physics::proxyLow(*to), physics::proxyHigh(*to));
      }
    }
    for (Collider* c : movers) {
      const btCollisionObject* o = c->impl()->object.get();
      if (filed(o)) movingGrid.add(o, physics::proxyLow(*o), physics::proxyHigh(*o));
    }
    movingGridLayout = layout;
  }
}

void PhysicsWorld::Impl::castRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) {
  if ((to - from).length2() == 0) return;
  refreshGrids();
  btVector3 low = from, high = from;
  low.setMin(to);
  high.setMax(to);
  const physics::SegmentSlabs segment(from, to);
  // Nearest hits shorten the ray as Bullet's own walk does.
  auto test = [&](const btCollisionObject* o, const btVector3& boxLow, const btVector3& boxHigh) {
    if (result.m_closestHitFraction == 0) return false;
    if (!segment.meets(boxLow, boxHigh, result.m_closestHitFraction)) return true;
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy || !result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
    physics::testShape(o, o->getCollisionShape(), o->getWorldTransform(), -1, from, to, result);
    return true;
  };
  if (fixedGrid.forEachNear(low, high, test)) movingGrid.forEachNear(low, high, test);
}

}  // namespace wr

namespace wr::physics {

bool NearestRayHit::needsCollision(btBroadphaseProxy* proxy) const {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const auto kind = static_cast<OwnerKind>(o->getUserIndex());
  if (kind == OwnerKind::Body) {
    const auto* b = static_cast<const RigidBody::Impl*>(o->getUserPointer());
    return &b->self != ignore && !b->solids.empty();
  }
  if (kind != OwnerKind::Collider) return false;
  const auto* c = static_cast<const Collider*>(o->getUserPointer());
  if (c->isTrigger && !triggers) return false;
  if (ignore && c->impl()->body == ignore) return false;
  return (layerMask & layerBit(c->object().layer())) != 0;
}

btScalar NearestRayHit::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  int child = -1;
  if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1) child = r.m_localShapeInfo->m_triangleIndex;
  Collider* c = world.colliderOf(r.m_collisionObject, child);
  if (!c) return m_closestHitFraction;
  if (!(layerMask & layerBit(c->object().layer()))) return m_closestHitFraction;
  if (c->isTrigger && !triggers) return m_closestHitFraction;
  if (containsPoint(*c, world.shapeWorldTransform(*c), from)) return m_closestHitFraction;
  m_closestHitFraction = r.m_hitFraction;
  m_collisionObject = r.m_collisionObject;
  collider = c;
  normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  return r.m_hitFraction;
}

}  // namespace wr::physics
