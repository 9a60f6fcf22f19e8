#include "platform/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/bullet_memory_pool.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace wr {

// Shared by all worlds; it decides for raycasts that pass QueryTriggers::UseGlobal.
bool PhysicsWorld::queriesHitTriggers = true;

namespace {

using physics::clampLayer;
using physics::comShift;
using physics::layerBit;


// Triggers never form Bullet contact pairs; their contacts come from our own overlap tests.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    // Bodies without solid colliders are refused here as well, since rebuildCompound gives them
    // the same flag.
    if ((oa->getCollisionFlags() | ob->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    // Each side's group bit must be in the other's mask.
    return (a->m_collisionFilterGroup & b->m_collisionFilterMask) && (b->m_collisionFilterGroup & a->m_collisionFilterMask);
  }
};

// Longest ray Bullet is handed: the triangle test loses centimetres in float beyond ~10 km.
constexpr float kMaxRayLength = 10000.0f;

}  // namespace

unsigned PhysicsWorld::Impl::layerRow(int layer) const { return layerRows[clampLayer(layer)]; }
int PhysicsWorld::Impl::mask(int layer) const { return static_cast<int>(layerRow(layer)); }

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  Impl& w = *impl_;
  a = clampLayer(a);
  b = clampLayer(b);
  if (collide) {
    w.layerRows[a] |= 1u << b;
    w.layerRows[b] |= 1u << a;
  } else {
    w.layerRows[a] &= ~(1u << b);
    w.layerRows[b] &= ~(1u << a);
  }
  // What is already in the broadphases filters by the rows it was added with: renew them, so
  // that the rule holds for every pair that forms from now on.
  auto renew = [&](btCollisionObject* o, int layer) {
    if (o && o->getBroadphaseHandle()) o->getBroadphaseHandle()->m_collisionFilterMask = w.mask(layer);
  };
  for (auto& [id, body] : w.bodies) renew(body->impl()->body.get(), body->object().layer());
  for (auto& [id, collider] : w.colliders) renew(collider->impl()->object.get(), collider->object().layer());
}

bool PhysicsWorld::layersCollide(int a, int b) const { return (impl_->layerRow(a) & layerBit(b)) != 0; }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, unsigned layerMask,
                           QueryTriggers triggers) const {
  // Cleared first, so a miss leaves a default hit and not the result of an earlier call.
  hit = RaycastHit{};
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is turned away too, along with a zero direction and
  // a distance of zero or less.
  if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
  // Places parts that still wait. Without waiting work it does nothing, so an object that code has
  // moved since the last step is still hit at its old pose.
  impl_->sync();
  const float distance = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = bt::toBt(origin);
  // The direction is normalised here, so its length does not scale the reach of the ray.
  const btVector3 to = bt::toBt(origin + direction / length * distance);
  const bool withTriggers =
      triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && queriesHitTriggers);
  physics::NearestRayHit cb(*impl_, from, layerMask, withTriggers, nullptr);
  impl_->castRay(from, to, cb);
  if (!cb.collider) return false;
  hit.point = bt::toVec3(from.lerp(to, cb.m_closestHitFraction));
  hit.normal = math::normalizeOrZero(bt::toVec3(cb.normal));
  // The fraction refers to the capped length, not to maxDistance: 0.25 of a 200 m ray is 50 m.
  hit.distance = cb.m_closestHitFraction * distance;
  hit.collider = cb.collider;
  return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                           QueryTriggers triggers) const {
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

void PhysicsWorld::physicsStep(float fixedDeltaTime) { impl_->step(fixedDeltaTime); }

// ---------------------------------------------------------------------------------------------
// Impl: the world, and what Bullet's objects stand for (membership and placement are in
// physics_placement.cpp, the step in physics_step.cpp)

PhysicsWorld::Impl::Impl(Scene& s) : scene(s), pairFilter(std::make_unique<PairFilter>()) {
  // Bullet's blocks come from the pool, installed as the program started (the call keeps its
  // file in every program that makes a world).
  static_cast<void>(physics::BulletMemoryPool::slabsTaken());
  movedPoses.reserve(256);  // as the scene's own list: swapped with it, neither grows in a race
  // No pairs are ever searched among the triggers: none are made when one is filed or moved.
  triggerBroadphase.m_deferedcollide = true;
  // Moved bodies are paired in one walk of the tree against itself and the fixed objects at
  // the step's pair search, not each in a walk of its own as it moves: with a full road of
  // traffic the per-body walks grew with the number of cars.
  broadphase.m_deferedcollide = true;
  world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  world->setGravity(bt::kGravity);
  // Only moving objects are re-bounded by Bullet; we re-bound the ones we move ourselves.
  world->setForceUpdateAllAabbs(false);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  // Room for a level's worth of trigger contacts from the start (a street full of traffic
  // through junctions and brake zones), so that a busy moment of a race does not grow them.
  contactsNow.reserve(256);
  triggerCalls.reserve(768);
  candidates.reserve(256);
  contacts.reserve(256);
  callList.reserve(64);
}

// Runs while the Bullet world and both broadphases still exist, as members are destroyed after
// this body. Objects therefore leave their broadphase before they are freed.
PhysicsWorld::Impl::~Impl() {
  // Normally every part has left with its component; anything left is detached so that its
  // component does not call back into a world that is gone.
  for (auto& [id, c] : colliders) {
    if (c->impl()->object) removeObject(*c);
    c->impl()->object.reset();
    c->impl()->world = nullptr;
    c->impl()->body = nullptr;
  }
  for (auto& [id, w] : wheels) w->impl()->world = nullptr;
  for (auto& [id, b] : bodies) {
    if (b->impl()->body) world->removeRigidBody(b->impl()->body.get());
    b->impl()->body.reset();
    b->impl()->world = nullptr;
  }
}

Collider* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
  switch (static_cast<OwnerKind>(o->getUserIndex())) {
    case OwnerKind::Collider: return static_cast<Collider*>(o->getUserPointer());
    case OwnerKind::Body: {
      const auto* b = static_cast<const RigidBody::Impl*>(o->getUserPointer());
      if (b->solids.empty()) return nullptr;
      // An index that names no child, such as -1, falls back to the first solid, so the hit still
      // leads to the body.
      if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return b->solids.front();
      return b->solids[childIndex];
    }
    default: return nullptr;
  }
}

// Prefers the pose Bullet holds and works it out from the scene only for a collider without a
// placement. The compound branch needs rebuildCompound to have run since the collider was placed.
btTransform PhysicsWorld::Impl::shapeWorldTransform(const Collider& c) const {
  const Collider::Impl& ci = *c.impl();
  if (ci.object) return ci.object->getWorldTransform();
  if (ci.body && ci.childIndex >= 0) {
    const RigidBody::Impl& bi = *ci.body->impl();
    return bi.body->getWorldTransform() * bi.compound->getChildTransform(ci.childIndex);
  }
  return physics::colliderWorldPose(c);
}

btTransform PhysicsWorld::Impl::bodyObjectTransform(const RigidBody& b) const {
  return b.impl()->body->getWorldTransform() * comShift(b).inverse();
}

}  // namespace wr
