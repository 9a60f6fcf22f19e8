#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "platform/component_registry.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene.h"

namespace wr {

namespace {
// A set bit gives factor 0 and a clear one 1, so multiplying by the result wipes the frozen axes:
// bits = 4 (FreezePositionY) gives (1, 0, 1) from `linearFactor`.
btVector3 axisFactors(unsigned bits, unsigned x, unsigned y, unsigned z) {
  return btVector3(bits & x ? 0 : 1, bits & y ? 0 : 1, bits & z ? 0 : 1);
}
btVector3 linearFactor(unsigned bits) {
  using namespace RigidbodyConstraints;
  return axisFactors(bits, FreezePositionX, FreezePositionY, FreezePositionZ);
}
btVector3 angularFactor(unsigned bits) {
  using namespace RigidbodyConstraints;
  return axisFactors(bits, FreezeRotationX, FreezeRotationY, FreezeRotationZ);
}
}  // namespace

// Impl holds a reference back to this object, which is how the world gets from a Bullet object's
// user pointer to the RigidBody.
RigidBody::RigidBody() : impl_(std::make_unique<Impl>(*this)) {}

RigidBody::~RigidBody() {
  // The world's step walks its bodies by pointer, so one destroyed while still in a world has to
  // leave it first.
  if (impl_->world) impl_->world->impl().removeBody(*this);
}

void RigidBody::created() {}
void RigidBody::enabled() { PhysicsWorld::of(scene()).impl().addBody(*this); }
void RigidBody::disabled() {
  if (impl_->world) impl_->world->impl().removeBody(*this);
}

// Bullet's own velocity of a kinematic body is stale until its next step (and zeroed when it
// becomes kinematic), so a kinematic body reports the velocity kept in Impl: what code set,
// replaced after each step by what the body's kinematic motion gave.
bool RigidBody::simulated() const { return impl_->body && !isKinematic; }

Vec3 RigidBody::velocity() const {
  return simulated() ? bt::toVec3(impl_->body->getLinearVelocity()) : impl_->velocity;
}

void RigidBody::setVelocity(const Vec3& v) {
  // A frozen axis keeps no velocity, whoever sets it.
  const Vec3 kept = v * bt::toVec3(linearFactor(constraints));
  impl_->velocity = kept;
  if (simulated()) {
    impl_->body->setLinearVelocity(bt::toBt(kept));
    // Setting zero leaves a sleeping body asleep.
    if (kept != Vec3(0)) impl_->body->activate(true);
  }
}

Vec3 RigidBody::angularVelocity() const {
  return simulated() ? bt::toVec3(impl_->body->getAngularVelocity()) : impl_->angularVelocity;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  const Vec3 kept = w * bt::toVec3(angularFactor(constraints));
  impl_->angularVelocity = kept;
  if (simulated()) {
    impl_->body->setAngularVelocity(bt::toBt(kept));
    if (kept != Vec3(0)) impl_->body->activate(true);
  }
}

void RigidBody::setMass(float m) {
  // Bullet takes mass 0 as a static body, so zero and negative values are raised to the floor; NaN
  // fails the comparison and ends there too.
  mass = m > 1e-4f ? m : 1e-4f;
  if (impl_->world) impl_->world->impl().bodyShapeChanged(*this);
}

// A negative drag would bring the divisor 1 + drag * dt below 1 and speed the body up, so -0.5 is
// stored as 0.
void RigidBody::setDrag(float d) { drag = d < 0 ? 0 : d; }

void RigidBody::setUseGravity(bool on) {
  useGravity = on;
  if (impl_->body && !isKinematic) {
    impl_->body->setGravity(on ? bt::kGravity : btVector3(0, 0, 0));
    // A sleeping body is not integrated and would hang where it is after gravity comes back on.
    impl_->body->activate(true);
  }
}

void RigidBody::setKinematic(bool on) {
  if (isKinematic == on) return;
  // The velocity it has now is what it reports until code sets another or it steps; going back
  // to dynamic, the body starts from the velocity it reported.
  if (on && impl_->body) {
    impl_->velocity = bt::toVec3(impl_->body->getLinearVelocity());
    impl_->angularVelocity = bt::toVec3(impl_->body->getAngularVelocity());
  }
  isKinematic = on;
  if (!on && impl_->body && !impl_->body->isKinematicObject()) {
    // Switched back before Bullet saw the switch: what code set meanwhile still counts.
    impl_->body->setLinearVelocity(bt::toBt(impl_->velocity));
    impl_->body->setAngularVelocity(bt::toBt(impl_->angularVelocity));
  }
  if (impl_->world) impl_->world->impl().bodyShapeChanged(*this);
}

void RigidBody::setConstraints(unsigned bits) {
  constraints = bits;
  if (!impl_->body) return;
  impl_->body->setLinearFactor(linearFactor(bits));
  impl_->body->setAngularFactor(angularFactor(bits));
  // Bullet's factors scale only forces and impulses applied later, so speed already present on a
  // newly frozen axis is removed here: (3, 2, 1) with Y frozen becomes (3, 0, 1).
  impl_->body->setLinearVelocity(impl_->body->getLinearVelocity() * linearFactor(bits));
  impl_->body->setAngularVelocity(impl_->body->getAngularVelocity() * angularFactor(bits));
}

void RigidBody::setCenterOfMass(const Vec3& local) {
  centerOfMass_ = local;
  if (impl_->world) impl_->world->impl().bodyShapeChanged(*this);
}

Vec3 RigidBody::worldCenterOfMass() const {
  // While `shapeDirty` is set, Bullet's centre may not match the latest settings, so it is worked
  // out from the transform instead. That path applies position and rotation but no scale.
  if (impl_->body && !impl_->shapeDirty) return bt::toVec3(impl_->body->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass_;
}

void RigidBody::sleep() {
  // The flag is kept even without a Bullet body, where `isSleeping` answers from it; with one,
  // Bullet's activation state decides.
  impl_->asleep = true;
  if (!impl_->body || isKinematic) return;
  impl_->body->setLinearVelocity(btVector3(0, 0, 0));
  impl_->body->setAngularVelocity(btVector3(0, 0, 0));
  impl_->body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
  impl_->asleep = false;
  if (impl_->body) impl_->body->activate(true);
}

bool RigidBody::isSleeping() const {
  if (!impl_->body) return impl_->asleep;
  return impl_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = impl_->body.get();
  if (!b || isKinematic) return;
  const btVector3 f = bt::toBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Bullet divides force by mass, so multiplying first cancels it: 2 m/s^2 on a 500 kg body is
    // applied as 1000 N.
    case ForceMode::Acceleration: b->applyCentralForce(f * mass); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    // `setLinearVelocity` ignores the linear factor that the other three calls apply, so it is
    // multiplied in here to keep frozen axes still.
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
  }
  b->activate(true);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  btRigidBody* b = impl_->body.get();
  if (!b || isKinematic) return;
  // The lever arm runs from the centre of mass, in world axes. A force (0, 0, 10) at rel (2, 0, 0)
  // adds the torque rel x f = (0, -20, 0).
  const btVector3 rel = bt::toBt(worldPoint) - b->getCenterOfMassPosition();
  const btVector3 f = bt::toBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f * mass, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    // The mass cancels for the linear part only; the spin gained still depends on the body's
    // inertia.
    case ForceMode::VelocityChange: b->applyImpulse(f * mass, rel); break;
  }
  b->activate(true);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
  btRigidBody* b = impl_->body.get();
  if (!b || isKinematic) return;
  const btVector3 t = bt::toBt(torque);
  // The inertia tensor in world axes, for the modes that ignore it.
  const btMatrix3x3& basis = b->getWorldTransform().getBasis();
  const btVector3 local = b->getLocalInertia();
  // R * diag(local) * R^T: `scaled` multiplies the columns of the basis. With local inertia (1, 2,
  // 3) and a quarter turn about Y, the world X axis gets 3 and Z gets 1.
  const btMatrix3x3 inertia = basis.scaled(local) * basis.transpose();
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    // Bullet multiplies torque by the inverse inertia, which undoes this product and leaves t as
    // the angular acceleration.
    case ForceMode::Acceleration: b->applyTorque(inertia * t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  b->activate(true);
}

void RigidBody::movePosition(const Vec3& p) {
  if (isKinematic && impl_->body) {
    // One flag covers both halves of the target, so the first move fills in the half it does not
    // set. A later `moveRotation` then keeps this position, and the two can be called in either
    // order.
    if (!impl_->hasMoveTarget) impl_->targetRotation = rotation();
    impl_->hasMoveTarget = true;
    impl_->targetPosition = p;
    return;
  }
  transform().setPosition(p);  // the next step sees the move and teleports the body
}

void RigidBody::moveRotation(const Quat& q) {
  if (isKinematic && impl_->body) {
    if (!impl_->hasMoveTarget) impl_->targetPosition = position();
    impl_->hasMoveTarget = true;
    impl_->targetRotation = glm::normalize(q);
    return;
  }
  transform().setRotation(q);
}

Vec3 RigidBody::position() const {
  // A pending target is reported at once, before the object's transform has followed.
  if (impl_->hasMoveTarget) return impl_->targetPosition;
  return transform().position();
}

Quat RigidBody::rotation() const {
  if (impl_->hasMoveTarget) return impl_->targetRotation;
  return transform().rotation();
}

Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
  // Velocity plus spin x arm: spin (0, 2, 0) with the point 3 m along X from the centre adds (0,
  // 0, -6).
  if (!simulated()) return impl_->velocity + glm::cross(impl_->angularVelocity, worldPoint - worldCenterOfMass());
  const btRigidBody& b = *impl_->body;
  return bt::toVec3(b.getVelocityInLocalPoint(bt::toBt(worldPoint) - b.getCenterOfMassPosition()));
}

namespace {
// How fast the material of a Bullet object moved at a world point during the last step: a body
// by its velocities from before the step (a kinematic one by the motion Bullet gave it in the
// step), anything else not at all.
btVector3 velocityInStep(const btCollisionObject& o, const btVector3& at) {
  if (o.getUserIndex() != static_cast<int>(OwnerKind::Body)) return btVector3(0, 0, 0);
  const auto& bi = *static_cast<const RigidBody::Impl*>(o.getUserPointer());
  const btRigidBody& rb = *bi.body;
  if (rb.isKinematicObject()) return rb.getVelocityInLocalPoint(at - rb.getCenterOfMassPosition());
  return bi.velocityBefore + bi.angularVelocityBefore.cross(at - bi.stepStart.getOrigin());
}
// The share of a blow that a thing lighter than `fullMass` gives: its mass over that. What
// does not move by itself (walls, the ground, kinematic parts) weighs in full.
float weightOf(const btCollisionObject& o, float fullMass) {
  if (o.getUserIndex() != static_cast<int>(OwnerKind::Body) || o.isStaticOrKinematicObject()) return 1;
  const float mass = static_cast<const RigidBody::Impl*>(o.getUserPointer())->self.mass;
  return mass < fullMass ? mass / fullMass : 1;
}
}  // namespace

BodyBlow RigidBody::lastStepBlow(float fullMass) const {
  BodyBlow hardest = impl_->sweptBlow;
  if (!impl_->world || !impl_->body) return hardest;
  btCollisionDispatcher& dispatcher = impl_->world->impl().dispatcher;
  const btCollisionObject* self = impl_->body.get();
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
    const bool first = m.getBody0() == self;
    if (!first && m.getBody1() != self) continue;
    const btCollisionObject& other = *(first ? m.getBody1() : m.getBody0());
    for (int k = 0; k < m.getNumContacts(); ++k) {
      const btManifoldPoint& p = m.getContactPoint(k);
      if (p.getAppliedImpulse() <= 0) continue;  // near, but nothing pushed
      btVector3 push = first ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
      push.setY(0);
      const btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      const btVector3 apart = velocityInStep(*self, at) - velocityInStep(other, at);
      const float speed = -apart.dot(push) * weightOf(other, fullMass);
      if (speed <= std::max(hardest.speed, 1e-3f)) continue;  // a normal straight up or down has no speed across
      hardest.speed = speed;
      hardest.point = bt::toVec3(at);
      hardest.normal = bt::toVec3(push.normalized());
    }
  }
  return hardest;
}

void RigidBody::describe(ComponentFields<RigidBody>& f) {
  f.field("mass", &RigidBody::mass);
  f.field("drag", &RigidBody::drag);
  f.field("angularDrag", &RigidBody::angularDrag);
  f.field("useGravity", &RigidBody::useGravity);
  f.field("isKinematic", &RigidBody::isKinematic);
  f.field("constraints", &RigidBody::constraints);
  f.field("sweptSphereRadius", &RigidBody::sweptSphereRadius);
  f.field("centerOfMass", &RigidBody::centerOfMass_);
  f.inspectValue("velocity", [](const RigidBody& b) {
    const Vec3 v = b.velocity();
    return nlohmann::json::array({v.x, v.y, v.z});
  });
  f.inspectValue("isSleeping", [](const RigidBody& b) { return b.isSleeping(); });
}

namespace physics {

namespace {
// The nearest thing a sphere meets on its way that stands still by itself, faces the motion and
// is no floor: a hit on the ground under a rolling vehicle is no wall.
struct WallSweep : btCollisionWorld::ClosestConvexResultCallback {
  WallSweep(const btCollisionObject& self, const SceneObject& owner, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(self), owner(owner), motion(to - from) {}
  const btCollisionObject& self;
  const SceneObject& owner;
  btVector3 motion;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == &self || !other->hasContactResponse() || !other->isStaticOrKinematicObject()) return false;
    // Triggers sit in the same broadphase, and parts the body carries (a crane's kinematic boom)
    // move with it.
    const SceneObject* part = nullptr;
    if (other->getUserIndex() == static_cast<int>(OwnerKind::Collider)) {
      const auto* c = static_cast<const Collider*>(other->getUserPointer());
      if (c->isTrigger) return false;
      part = &c->object();
    } else if (other->getUserIndex() == static_cast<int>(OwnerKind::Body)) {
      part = &static_cast<const RigidBody::Impl*>(other->getUserPointer())->self.object();
    }
    for (; part; part = part->parent())
      if (part == &owner) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool normalInWorldSpace) override {
    const btVector3 normal = normalInWorldSpace ? hit.m_hitNormalLocal
                                                : hit.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                      hit.m_hitNormalLocal;
    if (std::abs(normal.y()) > 0.7f || normal.dot(motion) >= 0) return 1;
    hit.m_hitNormalLocal = normal;
    return ClosestConvexResultCallback::addSingleResult(hit, true);
  }
};
}  // namespace

void sweepBack(RigidBody& b, btCollisionWorld& world, const btTransform& start) {
  btRigidBody& rb = *b.impl()->body;
  const float radius = b.sweptSphereRadius;
  const btTransform end = rb.getWorldTransform();
  if (radius <= 0 || (end.getOrigin() - start.getOrigin()).length() < radius * 0.5f) return;
  // The sphere rides at the body's leading edge, low in it: where a wall is met first, and low
  // enough that a barrier below the centre of mass of a tall truck still meets it.
  btVector3 low, high;
  rb.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
  if (low.y() > high.y()) return;  // no solid shape
  const btVector3 centre = (low + high) * 0.5f, half = (high - low) * 0.5f;
  const btVector3 heading = end.getBasis().transpose() * (end.getOrigin() - start.getOrigin());
  const btScalar across = std::max(std::abs(heading.x()), std::abs(heading.z()));
  if (across <= 0) return;
  auto lead = [&](btScalar d, btScalar c, btScalar h) { return c + d / across * std::max(btScalar(0), h - radius); };
  const btVector3 local(lead(heading.x(), centre.x(), half.x()), std::min(low.y() + radius, centre.y()),
                        lead(heading.z(), centre.z(), half.z()));
  const btVector3 from = start * local, to = end * local;
  btSphereShape sphere(radius);
  WallSweep sweep(rb, b.object(), from, to);
  sweep.m_collisionFilterGroup = rb.getBroadphaseHandle()->m_collisionFilterGroup;
  sweep.m_collisionFilterMask = rb.getBroadphaseHandle()->m_collisionFilterMask;
  const btQuaternion still = btQuaternion::getIdentity();
  world.convexSweepTest(&sphere, btTransform(still, from), btTransform(still, to), sweep);
  if (!sweep.hasHit()) return;
  // Back to where the sphere met the wall, a hair off it, keeping the turn of the step; the
  // velocity into the wall is gone and the rest (along it) stays. A wall stops a vehicle across
  // the ground: meeting the top edge of a barrier must not throw it upwards.
  btVector3 n = sweep.m_hitNormalWorld;
  n.setY(0);
  if (n.length2() < 1e-6f) return;
  n.normalize();
  const btVector3 met = from + (to - from) * sweep.m_closestHitFraction + n * 0.01f;
  btTransform pose = end;
  pose.setOrigin(end.getOrigin() + (met - to));
  rb.setWorldTransform(pose);
  rb.setInterpolationWorldTransform(pose);
  const btVector3 v = rb.getLinearVelocity();
  const btScalar into = std::min(btScalar(0), v.dot(n));
  rb.setLinearVelocity(v - n * into);
  // Bullet never saw this wall, so the blow is told here.
  b.impl()->sweptBlow = BodyBlow{-into, bt::toVec3(met - n * radius), bt::toVec3(n)};
  world.updateSingleAabb(&rb);
}

}  // namespace physics

}  // namespace wr
