// PhysicsWorld::Impl, membership and placement: components joining and leaving the world, and
// each collider and wheel placed on its body (a compound child, a trigger that follows it) or
// as a static object, at the sync before the next step or query.
#include <algorithm>

#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace wr {

namespace {

using physics::comShift;
using physics::layerBit;
using physics::objectPose;

int group(int layer) { return static_cast<int>(layerBit(layer)); }

template <class T> void insertById(std::vector<T*>& list, T* item) {
  auto it = std::lower_bound(list.begin(), list.end(), item, [](T* a, T* b) { return a->impl()->id < b->impl()->id; });
  list.insert(it, item);
}

template <class T> void eraseItem(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The bounds a trigger is filed under: its shape's, widened as Bullet widens its own objects'.
void triggerBounds(const btCollisionObject& o, btVector3& low, btVector3& high) {
  o.getCollisionShape()->getAabb(o.getWorldTransform(), low, high);
  const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  low -= margin;
  high += margin;
}

}  // namespace

void physics::watchChain(Transform& t) {
  for (Transform* link = &t; link; link = link->parent()) link->watchPose();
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
    if (!ci.body) {
      eraseItem(statics, &c);
      if (ci.moves) eraseItem(movers, &c);
      fixedLayoutChanged();
    }
    ci.moves = false;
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
    physics::watchChain(c.transform());
    insertById(statics, &c);
    fixedLayoutChanged();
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
  layoutChanged();
  btCollisionObject* o = c.impl()->object.get();
  if (!c.impl()->inTriggerBroadphase) {
    world->updateSingleAabb(o);
    return;
  }
  btVector3 low, high;
  triggerBounds(*o, low, high);
  triggerBroadphase.setAabb(o->getBroadphaseHandle(), low, high, &dispatcher);
}

}  // namespace wr
