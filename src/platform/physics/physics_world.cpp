#include "platform/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace wr {

bool PhysicsWorld::queriesHitTriggers = true;

namespace {

using physics::clampLayer;
using physics::comShift;
using physics::layerBit;
using physics::objectPose;

std::array<unsigned, 32>& layerRows() {
  static std::array<unsigned, 32> rows = [] {
    std::array<unsigned, 32> r;
    r.fill(~0u);
    return r;
  }();
  return rows;
}

int group(int layer) { return static_cast<int>(layerBit(layer)); }
int mask(int layer) { return static_cast<int>(physics::layerRow(layer)); }

// Triggers never form Bullet contact pairs; their contacts come from our own overlap tests.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if ((oa->getCollisionFlags() | ob->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    return (a->m_collisionFilterGroup & b->m_collisionFilterMask) && (b->m_collisionFilterGroup & a->m_collisionFilterMask);
  }
};

// Longest ray Bullet is handed: the triangle test loses centimetres in float beyond ~10 km.
constexpr float kMaxRayLength = 10000.0f;

template <class T> void insertById(std::vector<T*>& list, T* item) {
  auto it = std::lower_bound(list.begin(), list.end(), item, [](T* a, T* b) { return a->impl()->id < b->impl()->id; });
  list.insert(it, item);
}
void rememberChain(Collider::Impl& ci, const Transform& t) {
  ci.chain.clear();
  for (const Transform* link = &t; link; link = link->parent())
    ci.chain.push_back({link, link->parent(), link->localPosition(), link->localRotation(), link->localScale()});
}

bool chainUnchanged(const Collider::Impl& ci) {
  for (const Collider::Impl::PoseLink& l : ci.chain) {
    const Transform& t = *l.transform;
    if (t.parent() != l.parent || t.localPosition() != l.position || t.localRotation() != l.rotation || t.localScale() != l.scale)
      return false;
  }
  return !ci.chain.empty();
}

template <class T> void eraseItem(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}





}  // namespace

unsigned physics::layerRow(int layer) { return layerRows()[clampLayer(layer)]; }

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  auto& rows = layerRows();
  a = clampLayer(a);
  b = clampLayer(b);
  if (collide) {
    rows[a] |= 1u << b;
    rows[b] |= 1u << a;
  } else {
    rows[a] &= ~(1u << b);
    rows[b] &= ~(1u << a);
  }
}

bool PhysicsWorld::layersCollide(int a, int b) { return (physics::layerRow(a) & layerBit(b)) != 0; }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, unsigned layerMask,
                           QueryTriggers triggers) const {
  hit = RaycastHit{};
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
  impl_->sync();
  const float distance = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = bt::toBt(origin);
  const btVector3 to = bt::toBt(origin + direction / length * distance);
  const bool withTriggers =
      triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && queriesHitTriggers);
  physics::NearestRayHit cb(*impl_, from, layerMask, withTriggers, nullptr);
  impl_->castRay(from, to, cb);
  if (!cb.collider) return false;
  hit.point = bt::toVec3(from.lerp(to, cb.m_closestHitFraction));
  hit.normal = math::normalizeOrZero(bt::toVec3(cb.normal));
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
// Impl: membership

PhysicsWorld::Impl::Impl(Scene& s) : scene(s), pairFilter(std::make_unique<PairFilter>()) {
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
}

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

RigidBody* PhysicsWorld::Impl::bodyFor(const SceneObject& o) const {
  for (const SceneObject* p = &o; p; p = p->parent())
    for (RigidBody* rb : p->getComponents<RigidBody>())
      if (rb->impl()->world) return rb;
  return nullptr;
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
  Collider::Impl& ci = *c.impl();
  if (ci.world) return;
  ci.world = &scene.service<PhysicsWorld>();
  ci.id = nextId++;
  ci.pending = true;
  colliders[ci.id] = &c;
  dirty = true;
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
  Collider::Impl& ci = *c.impl();
  if (!ci.world) return;
  unplace(c);
  dropContacts(ci.id);
  colliders.erase(ci.id);
  ci.world = nullptr;
  ci.pending = false;
  ci.shape.reset();
  ci.mesh.reset();
}

void PhysicsWorld::Impl::colliderShapeChanged(Collider& c) {
  c.impl()->pending = true;
  dirty = true;
}

void PhysicsWorld::Impl::addBody(RigidBody& b) {
  RigidBody::Impl& bi = *b.impl();
  if (bi.world) return;
  bi.world = &scene.service<PhysicsWorld>();
  bi.id = nextId++;
  bodies[bi.id] = &b;
  layoutChanged();

  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, &bi.empty, btVector3(1, 1, 1));
  info.m_linearDamping = 0;  // the engine's drag is applied after each step
  info.m_angularDamping = 0;
  info.m_friction = 0.6f;
  info.m_restitution = 0;
  info.m_linearSleepingThreshold = 0.1f;
  info.m_angularSleepingThreshold = 0.1f;
  bi.body = std::make_unique<btRigidBody>(info);
  bi.body->setUserPointer(&bi);
  bi.body->setUserIndex(static_cast<int>(OwnerKind::Body));
  bi.body->setFlags(bi.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const btTransform pose = objectPose(b.object()) * comShift(b);
  bi.body->setWorldTransform(pose);
  bi.body->setInterpolationWorldTransform(pose);
  bi.writtenPosition = b.transform().position();
  bi.writtenRotation = b.transform().rotation();
  bi.hasMoveTarget = false;
  world->addRigidBody(bi.body.get(), group(b.object().layer()), mask(b.object().layer()));
  bi.body->setLinearFactor(btVector3(1, 1, 1));
  b.setConstraints(b.constraints);
  if (!b.isKinematic) {
    bi.body->setLinearVelocity(bt::toBt(bi.velocity));
    bi.body->setAngularVelocity(bt::toBt(bi.angularVelocity));
  }
  bi.shapeDirty = true;

  // Colliders and wheels at or below the body now move with it.
  for (Collider* c : b.object().getComponentsInChildren<Collider>())
    if (c->impl()->world) c->impl()->pending = true;
  for (WheelCollider* w : b.object().getComponentsInChildren<WheelCollider>())
    if (w->impl()->world) w->impl()->pending = true;
  dirty = true;
}

void PhysicsWorld::Impl::removeBody(RigidBody& b) {
  RigidBody::Impl& bi = *b.impl();
  if (!bi.world) return;
  layoutChanged();
  // Its colliders and wheels are placed again (static, or on a body further up).
  for (Collider* c : bi.solids) {
    c->impl()->body = nullptr;
    c->impl()->childIndex = -1;
    c->impl()->pending = true;
  }
  for (Collider* c : bi.triggers) {
    unplace(*c);
    c->impl()->pending = true;
  }
  for (WheelCollider* w : bi.wheels) {
    w->impl()->body = nullptr;
    w->impl()->pending = true;
  }
  bi.solids.clear();
  bi.triggers.clear();
  bi.wheels.clear();
  // Keep what the component reports while it is out of the world.
  if (!b.isKinematic) {
    bi.velocity = bt::toVec3(bi.body->getLinearVelocity());
    bi.angularVelocity = bt::toVec3(bi.body->getAngularVelocity());
  }
  bi.asleep = bi.body->getActivationState() == ISLAND_SLEEPING;
  world->removeRigidBody(bi.body.get());
  bi.body.reset();
  bi.compound.reset();
  bodies.erase(bi.id);
  bi.world = nullptr;
  bi.hasMoveTarget = false;
  dirty = true;
}

void PhysicsWorld::Impl::bodyShapeChanged(RigidBody& b) {
  b.impl()->shapeDirty = true;
  dirty = true;
}

void PhysicsWorld::Impl::rebuildBodyObject(RigidBody& b) { bodyShapeChanged(b); }

void PhysicsWorld::Impl::addWheel(WheelCollider& w) {
  WheelCollider::Impl& wi = *w.impl();
  if (wi.world) return;
  wi.world = &scene.service<PhysicsWorld>();
  wi.id = nextId++;
  wi.pending = true;
  wi.grounded = false;
  wi.hit = WheelHit{};
  wi.travel = std::max(0.0f, w.suspensionDistance);
  wheels[wi.id] = &w;
  dirty = true;
}

void PhysicsWorld::Impl::removeWheel(WheelCollider& w) {
  WheelCollider::Impl& wi = *w.impl();
  if (!wi.world) return;
  if (wi.body) {
    eraseItem(wi.body->impl()->wheels, &w);
    wheelsChanged(*wi.body);
  }
  wheels.erase(wi.id);
  wi.body = nullptr;
  wi.world = nullptr;
  wi.pending = false;
  wi.grounded = false;
  wi.hit = WheelHit{};
}

void PhysicsWorld::Impl::unplace(Collider& c) {
  Collider::Impl& ci = *c.impl();
  layoutChanged();
  if (ci.object) {
    removeObject(c);
    ci.object.reset();
    if (!ci.body) eraseItem(statics, &c);
    if (ci.staticTrigger) --staticTriggers;
    ci.staticTrigger = false;
  }
  if (ci.body) {
    RigidBody::Impl& bi = *ci.body->impl();
    if (ci.childIndex >= 0) {
      eraseItem(bi.solids, &c);
      bi.shapeDirty = true;
      dirty = true;
    } else {
      eraseItem(bi.triggers, &c);
    }
  }
  ci.body = nullptr;
  ci.childIndex = -1;
}

void PhysicsWorld::Impl::place(Collider& c) {
  Collider::Impl& ci = *c.impl();
  layoutChanged();
  physics::buildShape(c);
  RigidBody* body = bodyFor(c.object());
  // Triangle meshes stay static even below a body: Bullet does not collide moving meshes well.
  const bool mesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  if (body && !c.isTrigger && !mesh) {
    ci.body = body;
    ci.childIndex = 0;  // set properly when the compound is rebuilt
    insertById(body->impl()->solids, &c);
    body->impl()->shapeDirty = true;
    return;
  }
  if (mesh) body = nullptr;
  ci.body = body;
  ci.childIndex = -1;
  ci.object = std::make_unique<btCollisionObject>();
  ci.object->setCollisionShape(ci.shape.get());
  ci.object->setUserPointer(&c);
  ci.object->setUserIndex(static_cast<int>(OwnerKind::Collider));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  ci.object->setCollisionFlags(flags);
  const btTransform pose = physics::colliderWorldPose(c);
  ci.object->setWorldTransform(pose);
  if (body) {
    ci.offset = objectPose(body->object()).inverse() * pose;
    insertById(body->impl()->triggers, &c);
  } else {
    ci.placedPosition = c.transform().position();
    ci.placedRotation = c.transform().rotation();
    rememberChain(ci, c.transform());
    insertById(statics, &c);
    if (c.isTrigger) {
      ci.staticTrigger = true;
      ++staticTriggers;
    }
  }
  addObject(c);
  ci.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::rebuildCompound(RigidBody& b) {
  RigidBody::Impl& bi = *b.impl();
  layoutChanged();
  btRigidBody& rb = *bi.body;
  const btTransform pose = objectPose(b.object());
  const btTransform toBody = (pose * comShift(b)).inverse();
  bi.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bi.solids.size()));
  for (std::size_t i = 0; i < bi.solids.size(); ++i) {
    Collider& c = *bi.solids[i];
    bi.compound->addChildShape(toBody * physics::colliderWorldPose(c), c.impl()->shape.get());
    c.impl()->childIndex = static_cast<int>(i);
  }

  world->removeRigidBody(&rb);
  const bool wasKinematic = rb.isKinematicObject();
  btCollisionShape* shape = bi.solids.empty() ? static_cast<btCollisionShape*>(&bi.empty) : bi.compound.get();
  rb.setCollisionShape(shape);
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (bi.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  if (b.isKinematic) {
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    // Bullet takes kinematic bodies for static ones unless they stay awake.
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const float m = std::max(b.mass, 1e-4f);
    btVector3 inertia;
    if (!bi.solids.empty()) bi.compound->calculateLocalInertia(m, inertia);
    else inertia = shapelessInertia(b, m);
    rb.setMassProps(m, inertia);
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.setGravity(b.useGravity ? bt::kGravity : btVector3(0, 0, 0));
    if (wasKinematic) {
      // Bullet held the kinematic body at rest; it goes on with the velocity it reported.
      rb.setLinearVelocity(bt::toBt(bi.velocity) * rb.getLinearFactor());
      rb.setAngularVelocity(bt::toBt(bi.angularVelocity) * rb.getAngularFactor());
    }
  }
  rb.updateInertiaTensor();
  rb.setWorldTransform(pose * comShift(b));
  rb.setInterpolationWorldTransform(pose * comShift(b));
  world->addRigidBody(&rb, group(b.object().layer()), mask(b.object().layer()));
  if (bi.asleep && !b.isKinematic) {
    rb.setActivationState(ISLAND_SLEEPING);
  } else if (!b.isKinematic) {
    rb.activate(true);
  }
  bi.asleep = false;
  bi.writtenPosition = b.transform().position();
  bi.writtenRotation = b.transform().rotation();
  bi.shapeDirty = false;
  moveBodyTriggers(b);
}

void PhysicsWorld::Impl::sync() {
  if (!dirty) return;
  dirty = false;
  for (auto& [id, c] : colliders) {
    if (!c->impl()->pending) continue;
    unplace(*c);
    place(*c);
    c->impl()->pending = false;
  }
  // Wheels before the bodies: a body without solid colliders takes its inertia from its wheels.
  for (auto& [id, w] : wheels) {
    WheelCollider::Impl& wi = *w->impl();
    if (!wi.pending) continue;
    if (wi.body) {
      eraseItem(wi.body->impl()->wheels, w);
      wheelsChanged(*wi.body);
    }
    wi.body = bodyFor(w->object());
    wi.pending = false;
    if (!wi.body) continue;
    wi.relative = objectPose(wi.body->object()).inverse() * objectPose(w->object());
    insertById(wi.body->impl()->wheels, w);
    wheelsChanged(*wi.body);
  }
  for (auto& [id, b] : bodies)
    if (b->impl()->shapeDirty) rebuildCompound(*b);
  dirty = false;
}

void PhysicsWorld::Impl::wheelsChanged(RigidBody& b) {
  if (b.impl()->solids.empty()) bodyShapeChanged(b);
}

btVector3 PhysicsWorld::Impl::shapelessInertia(const RigidBody& b, float mass) const {
  const RigidBody::Impl& bi = *b.impl();
  // Without wheels either: a ball of half a metre.
  if (bi.wheels.empty()) return btVector3(0.1f, 0.1f, 0.1f) * mass;
  // A solid box spanning the wheels, as the car it stands for roughly is. A small ball instead
  // lets four springs a metre or more from the centre of mass tip the body over within a step.
  btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
  for (const WheelCollider* w : bi.wheels) {
    const btVector3 top = w->impl()->relative(bt::toBt(w->center));
    const btVector3 hanging = top - w->impl()->relative.getBasis().getColumn(1) * std::max(0.0f, w->suspensionDistance);
    const btScalar r = std::max(0.01f, w->radius);
    for (const btVector3& p : {top, hanging}) {
      low.setMin(p - btVector3(r, r, r));
      high.setMax(p + btVector3(r, r, r));
    }
  }
  const btVector3 h = (high - low) / 2;
  return btVector3(h.y() * h.y() + h.z() * h.z(), h.x() * h.x() + h.z() * h.z(), h.x() * h.x() + h.y() * h.y()) * (mass / 3);
}


// ---------------------------------------------------------------------------------------------
// Impl: lookups

Collider* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
  switch (static_cast<OwnerKind>(o->getUserIndex())) {
    case OwnerKind::Collider: return static_cast<Collider*>(o->getUserPointer());
    case OwnerKind::Body: {
      const auto* b = static_cast<const RigidBody::Impl*>(o->getUserPointer());
      if (b->solids.empty()) return nullptr;
      if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return b->solids.front();
      return b->solids[childIndex];
    }
    default: return nullptr;
  }
}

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

void PhysicsWorld::Impl::moveBodyTriggers(RigidBody& b) {
  RigidBody::Impl& bi = *b.impl();
  if (bi.triggers.empty()) return;
  const btTransform pose = bodyObjectTransform(b);
  // A trigger below a part that turns on its own (a crane's reach) keeps its place on that part.
  const btTransform objectNow = objectPose(b.object()).inverse();
  for (Collider* c : bi.triggers) {
    btCollisionObject* o = c->impl()->object.get();
    c->impl()->offset = objectNow * physics::colliderWorldPose(*c);
    o->setWorldTransform(pose * c->impl()->offset);
    updateObjectBounds(*c);
  }
}

namespace {
// The bounds a trigger is filed under: its shape's, widened as Bullet widens its own objects'.
void triggerBounds(const btCollisionObject& o, btVector3& low, btVector3& high) {
  o.getCollisionShape()->getAabb(o.getWorldTransform(), low, high);
  const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  low -= margin;
  high += margin;
}
}  // namespace

void PhysicsWorld::Impl::addObject(Collider& c) {
  btCollisionObject* o = c.impl()->object.get();
  if (!c.isTrigger) {
    world->addCollisionObject(o, group(c.object().layer()), mask(c.object().layer()));
    return;
  }
  btVector3 low, high;
  triggerBounds(*o, low, high);
  o->setBroadphaseHandle(triggerBroadphase.createProxy(low, high, o->getCollisionShape()->getShapeType(), o,
                                                       group(c.object().layer()), mask(c.object().layer()), &dispatcher));
  c.impl()->inTriggerBroadphase = true;
}

void PhysicsWorld::Impl::removeObject(Collider& c) {
  btCollisionObject* o = c.impl()->object.get();
  if (!c.impl()->inTriggerBroadphase) {
    world->removeCollisionObject(o);
    return;
  }
  if (btBroadphaseProxy* proxy = o->getBroadphaseHandle()) triggerBroadphase.destroyProxy(proxy, &dispatcher);
  o->setBroadphaseHandle(nullptr);
  c.impl()->inTriggerBroadphase = false;
}

void PhysicsWorld::Impl::updateObjectBounds(Collider& c) {
  btCollisionObject* o = c.impl()->object.get();
  if (!c.impl()->inTriggerBroadphase) {
    world->updateSingleAabb(o);
    return;
  }
  btVector3 low, high;
  triggerBounds(*o, low, high);
  triggerBroadphase.setAabb(o->getBroadphaseHandle(), low, high, &dispatcher);
}

void PhysicsWorld::Impl::followMovedStatics() {
  for (Collider* c : statics) {
    Collider::Impl& ci = *c->impl();
    if (chainUnchanged(ci)) continue;
    const Transform& t = c->transform();
    rememberChain(ci, t);
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (p == ci.placedPosition && q == ci.placedRotation) continue;
    ci.placedPosition = p;
    ci.placedRotation = q;
    ci.object->setWorldTransform(physics::colliderWorldPose(*c));
    updateObjectBounds(*c);
  }
}

// ---------------------------------------------------------------------------------------------
// Impl: the step

void PhysicsWorld::Impl::step(float dt) {
  sync();

  // Poses that code set: kinematic targets, and objects moved by hand (a teleport).
  for (auto& [id, b] : bodies) {
    RigidBody::Impl& bi = *b->impl();
    btRigidBody& rb = *bi.body;
    const Transform& t = b->transform();
    if (b->isKinematic) {
      const Vec3 p = bi.hasMoveTarget ? bi.targetPosition : t.position();
      const Quat q = bi.hasMoveTarget ? bi.targetRotation : t.rotation();
      // Bullet derives the kinematic velocity from the last pose to this one.
      rb.setWorldTransform(bt::toBt(p, q) * comShift(*b));
      continue;
    }
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (p != bi.writtenPosition || q != bi.writtenRotation) {
      const btTransform pose = bt::toBt(p, q) * comShift(*b);
      rb.setWorldTransform(pose);
      rb.setInterpolationWorldTransform(pose);
      rb.activate(true);
      world->updateSingleAabb(&rb);
      bi.writtenPosition = p;
      bi.writtenRotation = q;
      moveBodyTriggers(*b);
    }
  }

  followMovedStatics();
  layoutChanged();

  for (auto& [id, w] : wheels)
    if (w->impl()->body) stepWheel(*w, dt);

  for (auto& [id, b] : bodies) b->impl()->stepStart = b->impl()->body->getWorldTransform();
  world->stepSimulation(dt, 0, dt);

  for (auto& [id, b] : bodies) {
    RigidBody::Impl& bi = *b->impl();
    btRigidBody& rb = *bi.body;
    if (b->sweptSphereRadius > 0 && !b->isKinematic) physics::sweepBack(*b, *world, bi.stepStart);
    if (b->isKinematic) {
      if (bi.hasMoveTarget) {
        b->transform().setPositionAndRotation(bi.targetPosition, bi.targetRotation);
        bi.hasMoveTarget = false;
      }
      // Bullet derived these from the pose it was moved to in this step.
      bi.velocity = bt::toVec3(rb.getLinearVelocity());
      bi.angularVelocity = bt::toVec3(rb.getAngularVelocity());
      moveBodyTriggers(*b);
      continue;
    }
    if (!rb.isActive()) continue;
    // The engine's drag: v <- v / (1 + drag dt), Bullet's own damping being off.
    rb.setLinearVelocity(rb.getLinearVelocity() / (1 + std::max(0.0f, b->drag) * dt));
    rb.setAngularVelocity(rb.getAngularVelocity() / (1 + std::max(0.0f, b->angularDrag) * dt));
    const btTransform pose = bodyObjectTransform(*b);
    Transform& t = b->transform();
    t.setPositionAndRotation(bt::toVec3(pose.getOrigin()), glm::normalize(bt::toQuat(pose.getRotation())));
    bi.writtenPosition = t.position();
    bi.writtenRotation = t.rotation();
    moveBodyTriggers(*b);
  }
  layoutChanged();

  updateTriggers();
}

}  // namespace wr
