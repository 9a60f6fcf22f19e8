#pragma once
// The base of the colliders. A collider's layer is its object's layer; it collides with the
// layers its row of the world's layer-collision matrix allows. Colliders on an object with a
// RigidBody, or below one, move with that body (several of them form one compound shape);
// others are static. A trigger collider reports contacts through the trigger calls
// (enter, stay every physics step, exit) to the components of both objects involved, and to
// those of the body's object when the collider is a body's child. Disabling a collider or
// deactivating its object ends its contacts without exit calls.
// A body's solid colliders collide with other bodies by the layer of the body's object; rays
// and triggers see each collider's own layer. Shapes take their object's scale when the
// collider is enabled (or its size changes), and a static collider follows its object when code
// moves it, from the next physics step.
#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class RigidBody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{0};  // offset of the shape in the object's local space

  // The body this collider moves with, or null for a static collider.
  RigidBody* attachedRigidbody() const;
  // The tag of the collider's own object (what a trigger contact reports).
  const std::string& tag() const;

  void created() override;
  void enabled() override;
  void disabled() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 protected:
  // Rebuilds the shape after a change of its size fields.
  void shapeChanged();

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace wr
