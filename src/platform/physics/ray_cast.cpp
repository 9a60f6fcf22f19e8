// Ray tests through Bullet's broadphase with our own test against boxes. Bullet casts a ray at a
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

// The broadphase's walk along the ray: every object whose bounds it crosses and whose owner the
// callback accepts is tested, nearest hits shortening the ray as Bullet's own walk does.
struct BroadphaseRay : btBroadphaseRayCallback {
  BroadphaseRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
      : from(from), to(to), result(result) {
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
    testShape(o, o->getCollisionShape(), o->getWorldTransform(), -1, from, to, result);
    return true;
  }
  btVector3 from, to;
  btCollisionWorld::RayResultCallback& result;
};

}  // namespace

void castRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result) {
  if ((to - from).length2() == 0) return;
  BroadphaseRay walk(from, to, result);
  broadphase.rayTest(from, to, walk);
}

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
