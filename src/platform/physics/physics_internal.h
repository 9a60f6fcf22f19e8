#pragma once
// The physics layer's own state behind the public components. Not for game code.
//
// Placement of colliders in Bullet:
//  - a solid collider of a body is one child of that body's compound shape;
//  - a static solid collider, and every trigger, is a collision object of its own. Triggers are
//    kept out of Bullet's contact pairs (the pair filter refuses them) and found by an overlap
//    test per trigger after each step; a body's triggers follow the body after each step.
//  - objects that Bullet does not move (statics, triggers) sleep and are re-bounded only when we
//    move them, so a large static world costs Bullet nothing per step. A static collider whose
//    object code moves (a swinging barrier) follows it at the next step: its object and parents
//    watch their poses (Transform::watchPose), and the step looks only at the statics at or below
//    the transforms whose poses changed, never at every static's chain of parents.
// Every joined part has a world-wide id in joining order; maps keyed by id keep the order of
// work and of trigger calls the same from run to run.
// PhysicsWorld::Impl is one state whose work is in one file each: the world and its lookups
// (physics_world.cpp), membership and placement (physics_placement.cpp), the step
// (physics_step.cpp), the wheels' tyres (tyre_solver.cpp), rays (ray_cast.cpp) and trigger
// contacts (trigger_contacts.cpp).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/spatial_grid.h"
#include "platform/physics/triangle_grid.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene_object.h"

namespace wr {

// What a Bullet object's user index says its user pointer is.
enum class OwnerKind : int { None = 0, Collider = 1, Body = 2 };

struct Collider::Impl {
  explicit Impl(Collider& c) : self(c) {}
  Collider& self;
  PhysicsWorld* world = nullptr;  // set while the collider is in a world
  std::uint32_t id = 0;
  bool pending = false;            // placement to be (re)decided at the next sync
  RigidBody* body = nullptr;       // the body it is placed on; null when static
  int childIndex = -1;             // index in the body's compound (solid colliders on a body)
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;          // mesh colliders' triangles
  std::unique_ptr<btCollisionObject> object;     // statics and triggers
  btTransform offset = btTransform::getIdentity();  // a body's trigger: pose in the body object's frame
  Vec3 placedPosition{0};                  // a static's object pose when last placed, to see it moved
  Quat placedRotation{1, 0, 0, 0};
  bool staticTrigger = false;  // placed as a trigger on no body (counted in the world)
  bool moves = false;          // a static that code has moved: filed with the moving objects
  bool inTriggerBroadphase = false;  // its object is filed with the triggers
  // A generated tiled grid is flat: the rectangle of these half extents (x, z) in the shape's
  // plane y = 0, which rays and trigger tests take exactly instead of triangle by triangle.
  bool flatGrid = false;
  btVector3 gridHalf{0, 0, 0};
  // Any other mesh: its triangles in a grid of their own, which rays and overlap tests walk
  // instead of Bullet's triangle tree (the tree stays for Bullet's own contacts).
  std::unique_ptr<physics::TriangleGrid> triangleGrid;
};

struct RigidBody::Impl {
  explicit Impl(RigidBody& b) : self(b) {}
  RigidBody& self;
  PhysicsWorld* world = nullptr;
  std::uint32_t id = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;               // the shape of a body without solid colliders
  std::vector<Collider*> solids;    // compound children, in id order
  std::vector<Collider*> triggers;  // trigger colliders that follow the body
  std::vector<WheelCollider*> wheels;
  bool shapeDirty = false;

  // The velocity reported while the body is out of a world or kinematic.
  Vec3 velocity{0}, angularVelocity{0};
  bool asleep = false;

  // The pose last written to the object's transform; a different pose there means code moved
  // the object, and the body is teleported.
  Vec3 writtenPosition{0};
  Quat writtenRotation{1, 0, 0, 0};
  bool hasMoveTarget = false;  // a kinematic body's movePosition/moveRotation target
  Vec3 targetPosition{0};
  Quat targetRotation{1, 0, 0, 0};
  btTransform stepStart = btTransform::getIdentity();  // pose before the step going on, for the swept sphere
  // Velocities before the last step, which a blow's closing speed is measured on.
  btVector3 velocityBefore{0, 0, 0}, angularVelocityBefore{0, 0, 0};
  BodyBlow sweptBlow;  // the last step's wall met by the swept sphere, if any
};

struct WheelCollider::Impl {
  explicit Impl(WheelCollider& w) : self(w) {}
  WheelCollider& self;
  PhysicsWorld* world = nullptr;
  std::uint32_t id = 0;
  bool pending = false;
  RigidBody* body = nullptr;
  btTransform relative = btTransform::getIdentity();  // wheel object's pose in the body object's frame

  double omega = 0;      // spin, rad/s, positive rolling forward
  float spinAngle = 0;   // radians, for the visible wheel
  float travel = 0;      // distance of the wheel centre below the suspension top, m
  bool grounded = false;
  WheelHit hit;
};

// The Bullet world and the bookkeeping around it.
struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  Scene& scene;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  // Triggers live in a broadphase of their own that Bullet's step never sees: they form no
  // contact pairs, so the step's pair search and its loops over objects leave them out. Our
  // overlap tests and rays find the objects of both in our grids (fixedGrid, movingGrid).
  btDbvtBroadphase triggerBroadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btOverlapFilterCallback> pairFilter;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::uint32_t nextId = 1;
  std::map<std::uint32_t, Collider*> colliders;
  std::map<std::uint32_t, RigidBody*> bodies;
  std::map<std::uint32_t, WheelCollider*> wheels;
  std::vector<Collider*> statics;  // colliders on no body, in id order
  std::vector<Collider*> movers;   // the statics that code has moved, in the order they first moved
  bool dirty = false;  // some placement or shape waits for sync()
  // Per layer, the layers it collides with (bit per layer); every pair collides unless a
  // scene's own components say otherwise.
  std::array<unsigned, 32> layerRows = [] {
    std::array<unsigned, 32> rows;
    rows.fill(~0u);
    return rows;
  }();
  unsigned layerRow(int layer) const;
  int mask(int layer) const;  // layerRow as Bullet's collision filter mask

  // Trigger contacts of the last step, sorted by (lower id, higher id); `a` has the lower id.
  using ContactKey = std::pair<std::uint32_t, std::uint32_t>;
  struct Contact {
    ContactKey key;
    Collider* a;
    Collider* b;
  };
  std::vector<Contact> contacts;
  // The trigger update's working lists, kept from step to step so that a running race does not
  // allocate: this step's contacts, the calls they make, broadphase candidates, and the
  // components of an object being called.
  struct TriggerCall {
    Contact contact;
    int kind;
  };
  std::vector<Contact> contactsNow;
  std::vector<TriggerCall> triggerCalls;
  std::vector<const btCollisionObject*> candidates;
  std::vector<Component*> callList;
  int delivering = 0;  // depth of trigger calls in progress (a call that reaches another)
  int staticTriggers = 0;  // triggers on no body: bodies look for them

  bool hasContact(const ContactKey& key) const;
  // Adds the contact of trigger `t` with `other` when their shapes overlap.
  void testPair(Collider& t, const btTransform& tPose, Collider& other, const btTransform& otherPose);
  void findContactsOf(Collider& trigger);
  void findStaticTriggersOf(RigidBody& body);

  // ---- membership (from the components' hooks) ----
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderShapeChanged(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b);
  void bodyShapeChanged(RigidBody& b);
  void rebuildBodyObject(RigidBody& b);  // kinematic switch: Bullet needs a remove and re-add
  void addWheel(WheelCollider& w);
  void removeWheel(WheelCollider& w);

  // Places everything that waits; cheap when nothing does.
  void sync();

  // ---- rays and queries ----
  // A ray from..to through the objects that the callback accepts; boxes are tested exactly at
  // any size, other shapes by Bullet. The objects are found in two grids (spatial_grid.h): the
  // fixed one of the statics, rebuilt only when a static is placed, removed or first moves, and
  // the moving one of the bodies, their triggers and the statics that move, rebuilt after any
  // change of the broadphase (each step).
  void castRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result);
  // Calls f(object) for each object of either grid whose bounds meet low..high, each once.
  // The grids hold the bounds of the broadphase as they were at their last rebuild: current,
  // since every change of the broadphase makes them stale.
  template <class F> void forEachObjectMeeting(const btVector3& low, const btVector3& high, F&& f);
  // Counts changes of the broadphase (objects in or out, bounds moved), and of the statics'
  // part of it; a grid is current while its count is.
  std::uint64_t layout = 1;
  std::uint64_t fixedLayout = 1;
  void layoutChanged() { ++layout; }
  void fixedLayoutChanged() {
    ++fixedLayout;
    ++layout;
  }
  physics::SpatialGrid fixedGrid, movingGrid;
  std::uint64_t fixedGridLayout = 0, movingGridLayout = 0;
  void refreshGrids();

  // ---- the step ----
  void step(float dt);
  void stepWheel(WheelCollider& w, float dt);
  void updateTriggers();
  void deliver(Collider& self, Collider& other, int kind);

  // ---- helpers ----
  RigidBody* bodyFor(const SceneObject& o) const;
  void unplace(Collider& c);
  void place(Collider& c);
  void rebuildCompound(RigidBody& b);
  void wheelsChanged(RigidBody& b);  // a body's set of wheels changed
  // Inertia of a body without solid colliders, from the extent of its wheels.
  btVector3 shapelessInertia(const RigidBody& b, float mass) const;
  void moveBodyTriggers(RigidBody& b);
  // A placed collider's Bullet object in or out of its broadphase, and its bounds renewed.
  void addObject(Collider& c);
  void removeObject(Collider& c);
  void updateObjectBounds(Collider& c);
  void followMovedStatics();
  void followStatic(Collider& c);      // a static whose object or a parent moved
  std::vector<Transform*> movedPoses;  // followMovedStatics' working list, kept for its memory
  void dropContacts(std::uint32_t colliderId);
  // The collider a ray or contact touched on a Bullet object (a compound child by index).
  Collider* colliderOf(const btCollisionObject* o, int childIndex) const;
  // The Bullet object's world transform of a collider's shape.
  btTransform shapeWorldTransform(const Collider& c) const;
  btTransform bodyObjectTransform(const RigidBody& b) const;  // the body object's pose
};

// Helpers shared by the physics sources.
namespace physics {
// A collider's shape at its object's current scale; the shape's own frame has the collider's
// centre at its origin.
void buildShape(Collider& c);
// A body with a swept sphere that stood at `start` before the step is put back where the
// sphere first met a wall on the way, if it did (rigid_body.cpp).
void sweepBack(RigidBody& b, btCollisionWorld& world, const btTransform& start);
// The collider's pose (object pose moved to its centre) in world space.
btTransform colliderWorldPose(const Collider& c);
// The mesh collider whose own shape `shape` is (null for any other shape or object).
const Collider::Impl* meshColliderOf(const btCollisionObject* o, const btCollisionShape* shape);
// Whether a world point lies inside a collider's volume (meshes enclose nothing).
bool containsPoint(const Collider& c, const btTransform& shapeWorld, const btVector3& point);
// Has a static's object and its parents report their pose changes (to followMovedStatics).
void watchChain(Transform& t);
inline int clampLayer(int layer) { return layer < 0 ? 0 : layer > 31 ? 31 : layer; }
inline unsigned layerBit(int layer) { return 1u << clampLayer(layer); }
// The centre-of-mass offset of a body, as a transform from its object's frame.
inline btTransform comShift(const RigidBody& b) { return btTransform(btQuaternion::getIdentity(), bt::toBt(b.centerOfMass())); }
inline btTransform objectPose(const SceneObject& o) { return bt::toBt(o.transform().position(), o.transform().rotation()); }

// Nearest accepted hit along a ray; filters by layer, by trigger setting, by an ignored body and
// drops colliders that contain the ray's origin.
struct NearestRayHit : btCollisionWorld::RayResultCallback {
  NearestRayHit(const PhysicsWorld::Impl& w, const btVector3& from, unsigned layerMask, bool triggers, const RigidBody* ignore)
      : world(w), from(from), layerMask(layerMask), triggers(triggers), ignore(ignore) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;

  const PhysicsWorld::Impl& world;
  btVector3 from;
  unsigned layerMask;
  bool triggers;
  const RigidBody* ignore;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};
};
}  // namespace physics

template <class F> void PhysicsWorld::Impl::forEachObjectMeeting(const btVector3& low, const btVector3& high, F&& f) {
  refreshGrids();
  auto meets = [&](const btCollisionObject* o, const btVector3& objectLow, const btVector3& objectHigh) {
    if (TestAabbAgainstAabb2(low, high, objectLow, objectHigh)) f(o);
    return true;
  };
  fixedGrid.forEachNear(low, high, meets);
  movingGrid.forEachNear(low, high, meets);
}

}  // namespace wr
