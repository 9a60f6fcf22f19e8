// Trigger contacts: after each step every trigger is tested for overlaps, and the difference
// from the last step's contacts becomes the enter, stay and exit calls, in contact-id order.
#include <algorithm>

#include "platform/physics/physics_internal.h"
#include "platform/scene_object.h"

namespace wr {

namespace {

// Everything a trigger touches now.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const PhysicsWorld::Impl& w, Collider& trigger) : world(w), trigger(trigger), self(trigger.impl()->object.get()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    const RigidBody* mine = trigger.impl()->body;
    const auto kind = static_cast<OwnerKind>(o->getUserIndex());
    const int layer = trigger.object().layer();
    if (kind == OwnerKind::Body) {
      const auto* b = static_cast<const RigidBody::Impl*>(o->getUserPointer());
      if (&b->self == mine) return false;
      // A body none of whose parts may meet this trigger's layer is not worth the shape test
      // (a car against a road volume the size of the level).
      for (const Collider* solid : b->solids)
        if (PhysicsWorld::layersCollide(layer, solid->object().layer())) return true;
      return false;
    }
    if (kind != OwnerKind::Collider) return false;
    const auto* c = static_cast<const Collider*>(o->getUserPointer());
    const RigidBody* theirs = c->impl()->body;
    if (!theirs && !mine) return false;  // two statics never meet
    if (theirs == mine) return false;    // parts of one body
    // Two triggers meet once: the test of the one that joined first finds the other.
    if (c->isTrigger && c->impl()->id < trigger.impl()->id) return false;
    return PhysicsWorld::layersCollide(layer, c->object().layer());
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool firstIsSelf = w0->getCollisionObject() == self;
    const btCollisionObject* other = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
    const int index = firstIsSelf ? index1 : index0;
    Collider* c = world.colliderOf(other, index);
    if (!c || c == &trigger) return 0;
    if (!PhysicsWorld::layersCollide(trigger.object().layer(), c->object().layer())) return 0;
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }

  const PhysicsWorld::Impl& world;
  Collider& trigger;
  const btCollisionObject* self;
  std::vector<Collider*> found;
};
enum TriggerCall { kEnter, kStay, kExit };

}  // namespace

void PhysicsWorld::Impl::updateTriggers() {
  std::map<std::pair<std::uint32_t, std::uint32_t>, Contact> now;
  for (auto& [id, c] : colliders) {
    if (!c->isTrigger || !c->impl()->object) continue;
    OverlapCallback cb(*this, *c);
    world->contactTest(c->impl()->object.get(), cb);
    for (Collider* other : cb.found) {
      const std::uint32_t oid = other->impl()->id;
      if (id < oid) now.emplace(std::make_pair(id, oid), Contact{c, other});
      else now.emplace(std::make_pair(oid, id), Contact{other, c});
    }
  }

  struct Call {
    std::pair<std::uint32_t, std::uint32_t> key;
    Contact contact;
    int kind;
  };
  std::vector<Call> calls;
  auto a = contacts.begin();
  auto b = now.begin();
  while (a != contacts.end() || b != now.end()) {
    if (b == now.end() || (a != contacts.end() && a->first < b->first)) {
      calls.push_back({a->first, a->second, kExit});
      ++a;
    } else if (a == contacts.end() || b->first < a->first) {
      calls.push_back({b->first, b->second, kEnter});
      calls.push_back({b->first, b->second, kStay});
      ++b;
    } else {
      calls.push_back({b->first, b->second, kStay});
      ++a;
      ++b;
    }
  }
  contacts = std::move(now);

  for (const Call& call : calls) {
    // A call before this one may have disabled either side: its contacts then end silently.
    auto live = [&](std::uint32_t id, Collider* c) {
      auto it = colliders.find(id);
      return it != colliders.end() && it->second == c;
    };
    if (!live(call.key.first, call.contact.a) || !live(call.key.second, call.contact.b)) continue;
    if (call.kind != kExit && !contacts.count(call.key)) continue;
    deliver(*call.contact.a, *call.contact.b, call.kind);
    if (!live(call.key.first, call.contact.a) || !live(call.key.second, call.contact.b)) continue;
    deliver(*call.contact.b, *call.contact.a, call.kind);
  }
}

void PhysicsWorld::Impl::deliver(Collider& self, Collider& other, int kind) {
  auto callOn = [&](SceneObject& o) {
    std::vector<Component*> list;
    list.reserve(o.components().size());
    for (const auto& comp : o.components()) list.push_back(comp.get());
    for (Component* comp : list) {
      if (!comp->isActiveAndEnabled() || !comp->hasBegun()) continue;
      if (kind == kEnter) comp->triggerEnter(other);
      else if (kind == kStay) comp->triggerStay(other);
      else comp->triggerExit(other);
    }
  };
  callOn(self.object());
  RigidBody* body = self.impl()->body;
  if (body && &body->object() != &self.object()) callOn(body->object());
}

void PhysicsWorld::Impl::dropContacts(std::uint32_t colliderId) {
  for (auto it = contacts.begin(); it != contacts.end();) {
    if (it->first.first == colliderId || it->first.second == colliderId) it = contacts.erase(it);
    else ++it;
  }
}
}  // namespace wr
