#pragma once
// A simulated body. Its scene object follows the simulation after every physics step; moving
// the object's transform by hand teleports the body at the next step.
// Units: metres, kilograms, seconds; angular velocity in radians per second.
#include "platform/component.h"
#include "platform/math.h"

namespace wr {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// The hardest blow a body took in one physics step from something solid.
struct BodyBlow {
  float speed = 0;     // m/s at which the two surfaces closed in across the ground (weighted); 0: none
  Vec3 point{0};       // where they met, world space
  Vec3 normal{0};      // across the ground, the way the blow pushed this body (unit, or zero)
};

// Bits of RigidBody::constraints.
namespace RigidbodyConstraints {
inline constexpr unsigned None = 0;
inline constexpr unsigned FreezePositionX = 1u << 1, FreezePositionY = 1u << 2, FreezePositionZ = 1u << 3;
inline constexpr unsigned FreezeRotationX = 1u << 4, FreezeRotationY = 1u << 5, FreezeRotationZ = 1u << 6;
inline constexpr unsigned FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr unsigned FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr unsigned FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  // Scene values (read when the body enters the world; use the setters afterwards).
  float mass = 1;
  float drag = 0;            // linear: v <- v / (1 + drag * dt) each step
  float angularDrag = 0.05f;
  bool useGravity = true;    // gravity is -9.81 m/s^2 along Y
  bool isKinematic = false;  // moved by code only; pushes dynamic bodies, never sleeps
  unsigned constraints = RigidbodyConstraints::None;
  // Continuous collision: a body moving farther than half this radius in a step sweeps a sphere
  // of it, resting on the underside of its solid shape, along the step, and stops where the
  // sphere meets something solid that does not move by itself (a wall, a parked kinematic body;
  // floors are let by). A fast vehicle would otherwise cross a fence thinner than its step.
  // Zero: off. Pick it below the body's half width.
  float sweptSphereRadius = 0;

  // A kinematic body reports the velocity code last set, and after each step the one its
  // kinematic motion gave; setting it does not move the body.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  void setMass(float m);
  void setDrag(float d);
  void setUseGravity(bool on);
  void setKinematic(bool on);
  void setConstraints(unsigned bits);
  // Centre of mass in the body's local space; (0,0,0) unless set.
  Vec3 centerOfMass() const { return centerOfMass_; }
  void setCenterOfMass(const Vec3& local);
  Vec3 worldCenterOfMass() const;

  void sleep();
  void wakeUp();
  bool isSleeping() const;

  // Continuous forces act during the next step: Force (N) and Acceleration (m/s^2); Impulse
  // (N s) and VelocityChange (m/s) change the velocity at once. All wake the body.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Moves the body (and its object) to a pose; a kinematic body sweeps there during the next step.
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);
  Vec3 position() const;
  Quat rotation() const;
  // Velocity of the body's material at a world point.
  Vec3 pointVelocity(const Vec3& worldPoint) const;
  // The hardest blow of the last step, against another body, a wall or a wall swept into: the
  // speed of both sides at the contact before the step, so a body standing still that is run
  // into takes the full speed of the one that hit it. Only the part across the ground counts
  // (landing from a bump is no blow); touching or sliding along something closes at about 0.
  // A body lighter than `fullMass` (kg) gives the share of its mass: a cone knocked over at
  // speed is no crash.
  BodyBlow lastStepBlow(float fullMass = 0) const;

  void created() override;
  void enabled() override;
  void disabled() override;
  static void describe(ComponentFields<RigidBody>& f);

  // For the physics world.
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  bool simulated() const;  // in a world and moved by Bullet
  Vec3 centerOfMass_{0};
  std::unique_ptr<Impl> impl_;
};

}  // namespace wr
