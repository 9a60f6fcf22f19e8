#pragma once
// A raycast wheel on a RigidBody (on the body's object or below it). Each physics step it casts
// one ray down the object's -Y from the suspension top; the spring and damper's load pushes the
// body off the ground along the contact normal (a leaning body is not pushed sideways), and the
// tyre forces follow the slip curves below, times the load on the wheel. A body without solid
// colliders weighs, for turning, like a box spanning its wheels.
//   forward slip:  positive while the wheel turns faster than the ground beneath it (driving),
//                  negative when it turns slower (braking, locked); the sign is that of the
//                  tyre's push, so spinning up in reverse gives a negative slip;
//   sideways slip: the wheel's sideways ground speed over its rolling speed.
// Torques are in N m, angles in degrees (a positive steer angle turns right), rpm is signed.
#include "platform/component.h"
#include "platform/field_codec.h"
#include "platform/math.h"

namespace wr {

class Collider;
class RigidBody;

struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  // Friction coefficient at a slip: rises to the extremum, falls to the asymptote, then flat.
  float evaluate(float slip) const;
};

struct JointSpring {
  float spring = 35000;       // N/m
  float damper = 4500;        // N s/m
  float targetPosition = 0.5f;  // rest point along the travel, 0 (fully extended)..1 (compressed)
};

// Scene files write both as objects with the member names as keys; a missing key keeps its
// default, an unknown key is an error.
template <> struct FieldCodec<WheelFrictionCurve> {
  static void read(const nlohmann::json& j, WheelFrictionCurve& v, LoadContext& ctx);
  static nlohmann::json write(const WheelFrictionCurve& v);
};
template <> struct FieldCodec<JointSpring> {
  static void read(const nlohmann::json& j, JointSpring& v, LoadContext& ctx);
  static nlohmann::json write(const JointSpring& v);
};

struct WheelHit {
  Vec3 point{0};
  Vec3 normal{0};  // zero when the wheel is in the air
  Vec3 forwardDir{0};
  Vec3 sidewaysDir{0};
  float force = 0;  // suspension force, N
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  Collider* collider = nullptr;
};

class WheelCollider : public Component {
 public:
  WheelCollider();
  ~WheelCollider() override;

  // Scene values.
  float mass = 20;
  float radius = 0.5f;
  float wheelDampingRate = 0.25f;
  float suspensionDistance = 0.3f;
  Vec3 center{0};
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  // Inputs, kept until changed.
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;

  float rpm() const;
  bool isGrounded() const;
  // The contact of the last step; false (and a zeroed hit) in the air.
  bool getGroundHit(WheelHit& hit) const;
  // Where the visible wheel goes: centre after suspension travel, rotation with steer and spin.
  void getWorldPose(Vec3& position, Quat& rotation) const;
  RigidBody* attachedRigidbody() const;

  void created() override;
  void enabled() override;
  void disabled() override;
  static void describe(ComponentFields<WheelCollider>& f);

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace wr
