/*
 * Covers a raycast wheel outside the physics step: its slip curve, its scene-file form, its place
 * in the physics world and the answers callers get. enabled() hands the wheel to the scene's
 * PhysicsWorld; disabled() or destruction takes it out. The solver leaves omega, grounded, hit,
 * travel and spinAngle in impl_, and the getters here turn these results of the last step into
 * rpm, a contact or a pose.
 */
#include "platform/physics/wheel_collider.h"

#include <cmath>
#include <utility>

#include "platform/component_registry.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene.h"

namespace wr {

// The sign of the slip is dropped, so the caller gives the force its direction. With the default
// curve a slip of 0.6 gives 1 - 0.5 * 0.2 / 0.4 = 0.75. An extremumSlip of zero, or an
// asymptoteSlip not above it, skips its branch and with it the division by zero.
float WheelFrictionCurve::evaluate(float slip) const {
  const float s = std::abs(slip);
  float value;
  if (s < extremumSlip) value = extremumValue * s / extremumSlip;
  else if (s < asymptoteSlip) value = extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
  else value = asymptoteValue;
  return value * stiffness;
}

namespace {
// Sets only the members that the object names, so the others keep what v already held.
template <class T, std::size_t N>
void readMembers(const nlohmann::json& j, T& v, LoadContext& ctx, const std::pair<const char*, float T::*> (&members)[N]) {
  if (!j.is_object()) ctx.fail("expected an object, got " + j.dump());
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const auto& [name, member] : members)
      if (it.key() == name) {
        if (!it.value().is_number()) ctx.fail("\"" + it.key() + "\": expected a number, got " + it.value().dump());
        v.*member = it.value().get<float>();
        known = true;
      }
    if (!known) ctx.fail("unknown key \"" + it.key() + "\"");
  }
}
template <class T, std::size_t N>
nlohmann::json writeMembers(const T& v, const std::pair<const char*, float T::*> (&members)[N]) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [name, member] : members) j[name] = v.*member;
  return j;
}

// These names are the scene-file keys for reading and writing alike; a member missing here is
// rejected as unknown on reading and left out on writing.
const std::pair<const char*, float WheelFrictionCurve::*> kCurveMembers[] = {
    {"extremumSlip", &WheelFrictionCurve::extremumSlip},   {"extremumValue", &WheelFrictionCurve::extremumValue},
    {"asymptoteSlip", &WheelFrictionCurve::asymptoteSlip}, {"asymptoteValue", &WheelFrictionCurve::asymptoteValue},
    {"stiffness", &WheelFrictionCurve::stiffness}};
const std::pair<const char*, float JointSpring::*> kSpringMembers[] = {
    {"spring", &JointSpring::spring}, {"damper", &JointSpring::damper}, {"targetPosition", &JointSpring::targetPosition}};
}  // namespace

void FieldCodec<WheelFrictionCurve>::read(const nlohmann::json& j, WheelFrictionCurve& v, LoadContext& ctx) {
  readMembers(j, v, ctx, kCurveMembers);
}
nlohmann::json FieldCodec<WheelFrictionCurve>::write(const WheelFrictionCurve& v) { return writeMembers(v, kCurveMembers); }
void FieldCodec<JointSpring>::read(const nlohmann::json& j, JointSpring& v, LoadContext& ctx) {
  readMembers(j, v, ctx, kSpringMembers);
}
nlohmann::json FieldCodec<JointSpring>::write(const JointSpring& v) { return writeMembers(v, kSpringMembers); }

WheelCollider::WheelCollider() : impl_(std::make_unique<Impl>(*this)) {}

WheelCollider::~WheelCollider() {
  if (impl_->world) impl_->world->impl().removeWheel(*this);
}

void WheelCollider::created() {}
void WheelCollider::enabled() { PhysicsWorld::of(scene()).impl().addWheel(*this); }
void WheelCollider::disabled() {
  if (impl_->world) impl_->world->impl().removeWheel(*this);
}

float WheelCollider::rpm() const { return static_cast<float>(impl_->omega * 60.0 / (2.0 * 3.14159265358979)); }

bool WheelCollider::isGrounded() const { return impl_->grounded; }

// hit is overwritten even in the air, so an old contact in the caller's variable does not survive.
bool WheelCollider::getGroundHit(WheelHit& hit) const {
  hit = impl_->grounded ? impl_->hit : WheelHit{};
  return impl_->grounded;
}

RigidBody* WheelCollider::attachedRigidbody() const {
  if (!impl_->world) return nullptr;
  // A pending wheel is synced before its body is read.
  if (impl_->pending) impl_->world->impl().sync();
  return impl_->body;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
  btTransform wheel;
  // Nothing is synced here: a pending wheel, like one without a world or body, takes its pose from
  // its own object's transform.
  if (impl_->world && impl_->body && !impl_->pending) {
    wheel = impl_->world->impl().bodyObjectTransform(*impl_->body) * impl_->relative;
  } else {
    wheel = bt::toBt(transform().position(), transform().rotation());
  }
  const Quat base = bt::toQuat(wheel.getRotation());
  const Vec3 top = bt::toVec3(wheel(bt::toBt(center)));
  // The drop from the suspension top to the wheel's centre. With a radius of 0.5 and a travel of
  // 0.3, a ray hit at 0.75 of its 0.8 m leaves 0.6 - 0.5 = 0.1 m. Outside a world the wheel hangs
  // fully extended.
  const float travel = impl_->world ? impl_->travel : suspensionDistance;
  position = top - (base * math::kUp) * travel;
  // The order matters: the spin turns the wheel about its own axle first, then steering turns that
  // axle.
  rotation = base * math::angleAxis(steerAngle, math::kUp) * glm::angleAxis(impl_->spinAngle, math::kRight);
}

void WheelCollider::describe(ComponentFields<WheelCollider>& f) {
  f.field("mass", &WheelCollider::mass);
  f.field("radius", &WheelCollider::radius);
  f.field("wheelDampingRate", &WheelCollider::wheelDampingRate);
  f.field("suspensionDistance", &WheelCollider::suspensionDistance);
  f.field("center", &WheelCollider::center);
  f.field("suspensionSpring", &WheelCollider::suspensionSpring);
  f.field("forwardFriction", &WheelCollider::forwardFriction);
  f.field("sidewaysFriction", &WheelCollider::sidewaysFriction);
  f.inspect("motorTorque", &WheelCollider::motorTorque);
  f.inspect("brakeTorque", &WheelCollider::brakeTorque);
  f.inspect("steerAngle", &WheelCollider::steerAngle);
  f.inspectValue("rpm", [](const WheelCollider& w) { return w.rpm(); });
  f.inspectValue("isGrounded", [](const WheelCollider& w) { return w.isGrounded(); });
}

}  // namespace wr
