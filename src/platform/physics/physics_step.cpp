// PhysicsWorld::Impl, the step: poses that code set go to Bullet, the wheels push, Bullet steps,
// the bodies' poses and the engine's drag come back, and the trigger contacts are found.
#include <algorithm>

#include "platform/physics/physics_internal.h"
#include "platform/scene_object.h"

namespace wr {

namespace {

using physics::comShift;
using physics::objectPose;

// Calls f on every collider at or below an object, inactive ones included.
template <class F> void forEachColliderBelow(SceneObject& o, F& f) {
  for (const auto& c : o.components())
    if (auto* collider = dynamic_cast<Collider*>(c.get())) f(*collider);
  for (SceneObject* child : o.children()) forEachColliderBelow(*child, f);
}

}  // namespace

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

void PhysicsWorld::Impl::followMovedStatics() {
  std::vector<Transform*>& listed = scene.movedPoses();
  if (listed.empty()) return;
  movedPoses.swap(listed);  // a static's move below may list more: those wait for the next step
  listed.clear();
  for (Transform* t : movedPoses) t->poseSeen();
  auto follow = [&](Collider& c) {
    const Collider::Impl& ci = *c.impl();
    if (ci.world && &ci.world->impl() == this && ci.object && !ci.body) followStatic(c);
  };
  for (Transform* t : movedPoses) forEachColliderBelow(t->object(), follow);
  movedPoses.clear();
}

void PhysicsWorld::Impl::followStatic(Collider& c) {
  Collider::Impl& ci = *c.impl();
  Transform& t = c.transform();
  physics::watchChain(t);  // a re-parent brings new parents to watch
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  if (p == ci.placedPosition && q == ci.placedRotation) return;
  ci.placedPosition = p;
  ci.placedRotation = q;
  if (!ci.moves) {
    ci.moves = true;  // from now on filed with the moving objects, so its moves leave the fixed grid be
    movers.push_back(&c);
    fixedLayoutChanged();
  }
  ci.object->setWorldTransform(physics::colliderWorldPose(c));
  updateObjectBounds(c);
}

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
      layoutChanged();
      bi.writtenPosition = p;
      bi.writtenRotation = q;
      moveBodyTriggers(*b);
    }
  }

  // Bounds that moved so far (a teleport, a static that followed its object) made the grids
  // stale; otherwise the wheels' rays use the grids of the last step's trigger pass.
  followMovedStatics();

  for (auto& [id, w] : wheels)
    if (w->impl()->body) stepWheel(*w, dt);

  for (auto& [id, b] : bodies) {
    RigidBody::Impl& bi = *b->impl();
    bi.stepStart = bi.body->getWorldTransform();
    bi.velocityBefore = bi.body->getLinearVelocity();
    bi.angularVelocityBefore = bi.body->getAngularVelocity();
    bi.sweptBlow = BodyBlow{};
  }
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
