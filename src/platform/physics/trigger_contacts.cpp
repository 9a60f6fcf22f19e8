// Trigger contacts: after each step every trigger that moves with a body looks for what overlaps
// it, every body with solid parts looks for the fixed triggers it overlaps (so that a road sheet
// the size of the level is never queried against the whole level), and the difference from the
// last step's contacts becomes the enter, stay and exit calls, in contact-id order.
//
// Boxes against boxes and boxes against triangle meshes (a car's shell on the road sheet) are
// separating-axis tests of our own; other shape pairs go to Bullet's contact test. The working
// lists live in the world and keep their memory, so that a running race does not allocate here.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/scene_object.h"

namespace wr {

namespace {

enum TriggerKind { kEnter, kStay, kExit };

// Whether two boxes (half extents, poses of their centres) overlap; touching counts.
bool boxesOverlap(const btVector3& ha, const btTransform& pa, const btVector3& hb, const btTransform& pb) {
  const btMatrix3x3 r = pa.getBasis().transposeTimes(pb.getBasis());  // b's axes in a's frame
  const btVector3 t = pa.getBasis().transpose() * (pb.getOrigin() - pa.getOrigin());
  btScalar ar[3][3];
  // The epsilon keeps parallel edges from making a cross axis of zero length decide anything.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ar[i][j] = std::abs(r[i][j]) + btScalar(1e-6);
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) > ha[i] + hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2]) return false;
  for (int j = 0; j < 3; ++j) {
    const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(tj) > ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j] + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
      const btScalar rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Whether a triangle (in the box's frame) meets a box of half extents h centred at the origin.
bool boxTriangleOverlap(const btVector3& h, const btVector3& v0, const btVector3& v1, const btVector3& v2) {
  for (int i = 0; i < 3; ++i) {
    if (std::min({v0[i], v1[i], v2[i]}) > h[i] || std::max({v0[i], v1[i], v2[i]}) < -h[i]) return false;
  }
  const btVector3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
  auto separates = [&](const btVector3& axis) {
    const btScalar p0 = axis.dot(v0), p1 = axis.dot(v1), p2 = axis.dot(v2);
    const btScalar reach = h[0] * std::abs(axis[0]) + h[1] * std::abs(axis[1]) + h[2] * std::abs(axis[2]);
    return std::min({p0, p1, p2}) > reach || std::max({p0, p1, p2}) < -reach;
  };
  if (separates(edges[0].cross(edges[1]))) return false;
  for (const btVector3& e : edges) {
    if (separates(btVector3(0, -e[2], e[1])) || separates(btVector3(e[2], 0, -e[0])) || separates(btVector3(-e[1], e[0], 0)))
      return false;
  }
  return true;
}

// Whether any triangle of a mesh under its AABB query meets the box.
struct BoxAgainstTriangles : btTriangleCallback {
  BoxAgainstTriangles(const btVector3& half, const btTransform& meshToBox) : half(half), meshToBox(meshToBox) {}
  void processTriangle(btVector3* t, int, int) override {
    if (!hit) hit = boxTriangleOverlap(half, meshToBox(t[0]), meshToBox(t[1]), meshToBox(t[2]));
  }
  btVector3 half;
  btTransform meshToBox;
  bool hit = false;
};

// Hands the triangles of a mesh collider under low..high (its shape's frame) to a callback: from
// the collider's own grid when it has one, else from Bullet's tree.
void trianglesNear(const Collider& mesh, const btVector3& low, const btVector3& high, btTriangleCallback& callback) {
  if (const physics::TriangleGrid* grid = mesh.impl()->triangleGrid.get()) {
    grid->forEachNear(low, high, [&](int index, const btVector3* corners) {
      btVector3 triangle[3] = {corners[0], corners[1], corners[2]};
      callback.processTriangle(triangle, 0, index);
      return true;
    });
    return;
  }
  static_cast<const btConcaveShape*>(mesh.impl()->shape.get())->processAllTriangles(&callback, low, high);
}

bool boxMeshOverlap(const btBoxShape& box, const btTransform& boxPose, const Collider& mesh, const btTransform& meshPose) {
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btTransform boxInMesh = meshPose.inverseTimes(boxPose);
  const btMatrix3x3& basis = boxInMesh.getBasis();
  btVector3 reach;
  for (int i = 0; i < 3; ++i)
    reach[i] = std::abs(basis[i][0]) * half[0] + std::abs(basis[i][1]) * half[1] + std::abs(basis[i][2]) * half[2];
  BoxAgainstTriangles test(half, boxInMesh.inverse());
  trianglesNear(mesh, boxInMesh.getOrigin() - reach, boxInMesh.getOrigin() + reach, test);
  return test.hit;
}

enum class Overlap { No, Yes, AskBullet };

// The point of a triangle nearest to p (the regions of the triangle's vertices, edges and face
// in turn).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const btScalar sum = va + vb + vc;
  if (!(sum > 0)) return a;  // a triangle of no area: its first corner stands for it
  return a + ab * (vb / sum) + ac * (vc / sum);
}

// Whether a sphere (centre in a box's frame, radius) meets a box of half extents h centred at
// the origin; touching counts.
bool sphereBoxOverlap(const btVector3& centre, btScalar radius, const btVector3& h) {
  btScalar outside = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar d = std::abs(centre[i]) - h[i];
    if (d > 0) outside += d * d;
  }
  return outside <= radius * radius;
}

// Whether any triangle of a mesh under the sphere's bounds comes within its radius.
struct SphereAgainstTriangles : btTriangleCallback {
  SphereAgainstTriangles(const btVector3& centre, btScalar radius) : centre(centre), radius(radius) {}
  void processTriangle(btVector3* t, int, int) override {
    if (!hit) hit = (closestOnTriangle(centre, t[0], t[1], t[2]) - centre).length2() <= radius * radius;
  }
  btVector3 centre;
  btScalar radius;
  bool hit = false;
};

// A sphere against the shapes that rays and triggers meet most (boxes, flat grids, meshes): the
// exact distance from its centre, instead of Bullet's general contact test of the pair.
Overlap sphereOverlap(const btSphereShape& sphere, const btTransform& spherePose, const Collider& other,
                      const btTransform& otherPose) {
  const btCollisionShape* shape = other.impl()->shape.get();
  const btScalar radius = sphere.getRadius();
  const btVector3 centre = otherPose.invXform(spherePose.getOrigin());
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return sphereBoxOverlap(centre, radius, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()) ? Overlap::Yes
                                                                                                              : Overlap::No;
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      if (other.impl()->flatGrid) return sphereBoxOverlap(centre, radius, other.impl()->gridHalf) ? Overlap::Yes : Overlap::No;
      SphereAgainstTriangles test(centre, radius);
      const btVector3 reach(radius, radius, radius);
      trianglesNear(other, centre - reach, centre + reach, test);
      return test.hit ? Overlap::Yes : Overlap::No;
    }
    default: return Overlap::AskBullet;
  }
}



// Our own test where we have one; the caller asks Bullet otherwise. A flat grid is its
// rectangle: a box of no height.
Overlap shapesOverlap(const Collider& ca, const btTransform& pa, const Collider& cb, const btTransform& pb) {
  const btCollisionShape* a = ca.impl()->shape.get();
  const btCollisionShape* b = cb.impl()->shape.get();
  if (!a || !b) return Overlap::No;
  const int ta = a->getShapeType(), tb = b->getShapeType();
  if (ta == EMPTY_SHAPE_PROXYTYPE || tb == EMPTY_SHAPE_PROXYTYPE) return Overlap::No;
  if (ta == SPHERE_SHAPE_PROXYTYPE) return sphereOverlap(*static_cast<const btSphereShape*>(a), pa, cb, pb);
  if (tb == SPHERE_SHAPE_PROXYTYPE) return sphereOverlap(*static_cast<const btSphereShape*>(b), pb, ca, pa);
  if (ta == BOX_SHAPE_PROXYTYPE && tb == TRIANGLE_MESH_SHAPE_PROXYTYPE && cb.impl()->flatGrid)
    return boxesOverlap(static_cast<const btBoxShape*>(a)->getHalfExtentsWithMargin(), pa, cb.impl()->gridHalf, pb) ? Overlap::Yes
                                                                                                                   : Overlap::No;
  if (tb == BOX_SHAPE_PROXYTYPE && ta == TRIANGLE_MESH_SHAPE_PROXYTYPE && ca.impl()->flatGrid)
    return boxesOverlap(ca.impl()->gridHalf, pa, static_cast<const btBoxShape*>(b)->getHalfExtentsWithMargin(), pb) ? Overlap::Yes
                                                                                                                   : Overlap::No;
  if (ta == BOX_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE) {
    const auto* ba = static_cast<const btBoxShape*>(a);
    const auto* bb = static_cast<const btBoxShape*>(b);
    return boxesOverlap(ba->getHalfExtentsWithMargin(), pa, bb->getHalfExtentsWithMargin(), pb) ? Overlap::Yes : Overlap::No;
  }
  if (ta == BOX_SHAPE_PROXYTYPE && tb == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return boxMeshOverlap(*static_cast<const btBoxShape*>(a), pa, cb, pb) ? Overlap::Yes
                                                                                                               : Overlap::No;
  if (tb == BOX_SHAPE_PROXYTYPE && ta == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return boxMeshOverlap(*static_cast<const btBoxShape*>(b), pb, ca, pa) ? Overlap::Yes
                                                                                                               : Overlap::No;
  return Overlap::AskBullet;
}

// Bullet's contact test of one pair: whether `want` (a collider of the second object) touches.
struct PairContact : btCollisionWorld::ContactResultCallback {
  PairContact(const PhysicsWorld::Impl& w, const btCollisionObject* other, const Collider& want)
      : world(w), other(other), want(want) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool firstIsOther = w0->getCollisionObject() == other;
    if (world.colliderOf(other, firstIsOther ? index0 : index1) == &want) hit = true;
    return 0;
  }
  const PhysicsWorld::Impl& world;
  const btCollisionObject* other;
  const Collider& want;
  bool hit = false;
};

btCollisionObject* bulletObjectOf(Collider& c) {
  if (c.impl()->object) return c.impl()->object.get();
  return c.impl()->body ? c.impl()->body->impl()->body.get() : nullptr;
}

}  // namespace

bool PhysicsWorld::Impl::hasContact(const ContactKey& key) const {
  auto it = std::lower_bound(contacts.begin(), contacts.end(), key, [](const Contact& c, const ContactKey& k) { return c.key < k; });
  return it != contacts.end() && it->key == key;
}

void PhysicsWorld::Impl::testPair(Collider& t, const btTransform& tPose, Collider& other, const btTransform& otherPose) {
  if (!(layerRow(t.object().layer()) & physics::layerBit(other.object().layer()))) return;
  bool hit = false;
  switch (shapesOverlap(t, tPose, other, otherPose)) {
    case Overlap::No: return;
    case Overlap::Yes: hit = true; break;
    case Overlap::AskBullet: {
      btCollisionObject* self = bulletObjectOf(t);
      btCollisionObject* theirs = bulletObjectOf(other);
      if (!self || !theirs) return;
      PairContact cb(*this, theirs, other);
      world->contactPairTest(self, theirs, cb);
      hit = cb.hit;
    }
  }
  if (!hit) return;
  const std::uint32_t a = t.impl()->id, b = other.impl()->id;
  if (a < b) contactsNow.push_back({{a, b}, &t, &other});
  else contactsNow.push_back({{b, a}, &other, &t});
}

void PhysicsWorld::Impl::findContactsOf(Collider& trigger) {
  const btCollisionObject* self = trigger.impl()->object.get();
  const RigidBody* mine = trigger.impl()->body;
  const btBroadphaseProxy* proxy = self->getBroadphaseHandle();
  if (!proxy) return;
  candidates.clear();
  forEachObjectMeeting(proxy->m_aabbMin, proxy->m_aabbMax,
                       [&](const btCollisionObject* o) { candidates.push_back(o); });
  const btTransform& pose = self->getWorldTransform();
  for (const btCollisionObject* o : candidates) {
    if (o == self) continue;
    const auto kind = static_cast<OwnerKind>(o->getUserIndex());
    if (kind == OwnerKind::Body) {
      const auto* b = static_cast<const RigidBody::Impl*>(o->getUserPointer());
      if (&b->self == mine) continue;
      for (Collider* solid : b->solids) testPair(trigger, pose, *solid, shapeWorldTransform(*solid));
      continue;
    }
    if (kind != OwnerKind::Collider) continue;
    auto* c = static_cast<Collider*>(o->getUserPointer());
    if (c->impl()->body == mine) continue;  // parts of one body
    // Two moving triggers meet once: the test of the one that joined first finds the other.
    if (c->isTrigger && c->impl()->body && c->impl()->id < trigger.impl()->id) continue;
    testPair(trigger, pose, *c, o->getWorldTransform());
  }
}

void PhysicsWorld::Impl::findStaticTriggersOf(RigidBody& body) {
  const btRigidBody& rb = *body.impl()->body;
  const btBroadphaseProxy* proxy = rb.getBroadphaseHandle();
  if (!proxy) return;
  candidates.clear();
  forEachObjectMeeting(proxy->m_aabbMin, proxy->m_aabbMax,
                       [&](const btCollisionObject* o) { candidates.push_back(o); });
  for (const btCollisionObject* o : candidates) {
    if (static_cast<OwnerKind>(o->getUserIndex()) != OwnerKind::Collider) continue;
    auto* trigger = static_cast<Collider*>(o->getUserPointer());
    if (!trigger->impl()->staticTrigger) continue;
    for (Collider* solid : body.impl()->solids) testPair(*trigger, o->getWorldTransform(), *solid, shapeWorldTransform(*solid));
  }
}

void PhysicsWorld::Impl::updateTriggers() {
  contactsNow.clear();
  // The order of the tests does not matter: this step's contacts are sorted below.
  for (auto& [id, b] : bodies) {
    for (Collider* c : b->impl()->triggers) findContactsOf(*c);
    if (staticTriggers > 0 && !b->impl()->solids.empty()) findStaticTriggersOf(*b);
  }
  std::sort(contactsNow.begin(), contactsNow.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
  contactsNow.erase(std::unique(contactsNow.begin(), contactsNow.end(), [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                    contactsNow.end());

  triggerCalls.clear();
  auto a = contacts.begin();
  auto b = contactsNow.begin();
  while (a != contacts.end() || b != contactsNow.end()) {
    if (b == contactsNow.end() || (a != contacts.end() && a->key < b->key)) {
      triggerCalls.push_back({*a, kExit});
      ++a;
    } else if (a == contacts.end() || b->key < a->key) {
      triggerCalls.push_back({*b, kEnter});
      triggerCalls.push_back({*b, kStay});
      ++b;
    } else {
      triggerCalls.push_back({*b, kStay});
      ++a;
      ++b;
    }
  }
  contacts.swap(contactsNow);

  for (const TriggerCall& call : triggerCalls) {
    const ContactKey& key = call.contact.key;
    // A call before this one may have disabled either side: its contacts then end silently.
    auto live = [&](std::uint32_t id, Collider* c) {
      auto it = colliders.find(id);
      return it != colliders.end() && it->second == c;
    };
    if (!live(key.first, call.contact.a) || !live(key.second, call.contact.b)) continue;
    if (call.kind != kExit && !hasContact(key)) continue;
    deliver(*call.contact.a, *call.contact.b, call.kind);
    if (!live(key.first, call.contact.a) || !live(key.second, call.contact.b)) continue;
    deliver(*call.contact.b, *call.contact.a, call.kind);
  }
}

void PhysicsWorld::Impl::deliver(Collider& self, Collider& other, int kind) {
  auto callOn = [&](SceneObject& o) {
    // A call may add components to the object; those wait for the next step. The shared list
    // serves the outermost call; a call made from inside one keeps its own.
    std::vector<Component*> own;
    std::vector<Component*>& list = delivering == 0 ? callList : own;
    const std::size_t from = list.size();
    for (const auto& comp : o.components()) list.push_back(comp.get());
    const std::size_t to = list.size();
    ++delivering;
    for (std::size_t i = from; i < to; ++i) {
      Component* comp = list[i];
      if (!comp->isActiveAndEnabled() || !comp->hasBegun()) continue;
      if (kind == kEnter) comp->triggerEnter(other);
      else if (kind == kStay) comp->triggerStay(other);
      else comp->triggerExit(other);
    }
    --delivering;
    list.resize(from);
  };
  callOn(self.object());
  RigidBody* body = self.impl()->body;
  if (body && &body->object() != &self.object()) callOn(body->object());
}

void PhysicsWorld::Impl::dropContacts(std::uint32_t colliderId) {
  contacts.erase(std::remove_if(contacts.begin(), contacts.end(),
                                [&](const Contact& c) { return c.key.first == colliderId || c.key.second == colliderId; }),
                 contacts.end());
}
}  // namespace wr
