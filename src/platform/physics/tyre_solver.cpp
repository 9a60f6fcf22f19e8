// The tyre solver of our raycast wheels: one suspension ray per wheel, the spring and damper
// load, and the tyre's grip along and across its heading solved together with the wheel's spin.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace wr {

namespace {

// Speeds below this count as this when slip is measured, so that slip stays finite at a
// standstill; m/s.
constexpr double kMinSlipSpeed = 1.0;

double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace

void PhysicsWorld::Impl::stepWheel(WheelCollider& w, float dt) {
  WheelCollider::Impl& wi = *w.impl();
  RigidBody& body = *wi.body;
  btRigidBody& rb = *body.impl()->body;
  const bool kinematic = body.isKinematic;
  if (!kinematic && !rb.isActive()) {
    // A parked car costs nothing until it is driven or hit.
    if (w.motorTorque == 0) return;
    rb.activate(true);
  }

  const btTransform wheel = bodyObjectTransform(body) * wi.relative;
  const btVector3 up = wheel.getBasis().getColumn(1);
  const btVector3 top = wheel(bt::toBt(w.center));
  const btQuaternion steer(btVector3(0, 1, 0), w.steerAngle * math::kDegToRad);
  const btVector3 forward = quatRotate(wheel.getRotation() * steer, btVector3(0, 0, 1));
  const float travelMax = std::max(0.0f, w.suspensionDistance);
  const float radius = std::max(0.01f, w.radius);
  const float rayLength = travelMax + radius;
  const btVector3 bottom = top - up * rayLength;

  physics::NearestRayHit ray(*this, top, layerRow(body.object().layer()), false, &body);
  castRay(top, bottom, ray);

  const double inertia = std::max(0.5 * std::max(0.0f, w.mass) * radius * radius, 1e-3);
  const double motor = w.motorTorque;
  const double brake = std::max(0.0, static_cast<double>(w.brakeTorque));
  const double damping = std::max(0.0f, w.wheelDampingRate);
  const double brakeStep = brake * dt / inertia;  // spin change the brake can take away this step

  auto spin = [&](double omega) {
    wi.omega = std::isfinite(omega) ? omega : 0.0;
    wi.spinAngle = static_cast<float>(std::fmod(wi.spinAngle + wi.omega * dt, 2 * 3.14159265358979));
  };

  if (!ray.collider) {
    wi.grounded = false;
    wi.hit = WheelHit{};
    wi.travel = travelMax;
    double omega = wi.omega + dt * (motor - damping * wi.omega) / inertia;
    if (std::abs(omega) <= brakeStep) omega = 0;
    else omega -= sign(omega) * brakeStep;
    spin(omega);
    return;
  }

  const btVector3 point = top.lerp(bottom, ray.m_closestHitFraction);
  btVector3 normal = ray.normal.safeNormalize();
  const float travel = ray.m_closestHitFraction * rayLength - radius;
  wi.travel = std::clamp(travel, 0.0f, travelMax);
  const double compression = travelMax - travel;  // beyond the travel when bottomed out

  const btVector3 rel = point - rb.getCenterOfMassPosition();
  btVector3 velocity = rb.getVelocityInLocalPoint(rel);
  btRigidBody* ground = nullptr;
  if (RigidBody* other = ray.collider->impl()->body) {
    ground = other->impl()->body.get();
    velocity -= ground->getVelocityInLocalPoint(point - ground->getCenterOfMassPosition());
  }

  btVector3 along = forward - normal * forward.dot(normal);
  if (along.length2() < 1e-8f) along = up.cross(normal).cross(normal);
  along.safeNormalize();
  const btVector3 side = normal.cross(along).safeNormalize();

  const double compressionSpeed = -velocity.dot(up);
  const double target = std::clamp(w.suspensionSpring.targetPosition, 0.0f, 1.0f) * travelMax;
  double load = w.suspensionSpring.spring * (compression - target) + w.suspensionSpring.damper * compressionSpeed;
  if (!(load > 0)) load = 0;

  WheelHit hit;
  hit.point = bt::toVec3(point);
  hit.normal = bt::toVec3(normal);
  hit.forwardDir = bt::toVec3(along);
  hit.sidewaysDir = bt::toVec3(side);
  hit.force = static_cast<float>(load);
  hit.collider = ray.collider;

  if (kinematic) {
    wi.grounded = true;
    wi.hit = hit;
    spin(velocity.dot(along) / radius);
    return;
  }

  // Tyre forces, solved implicitly: in the rising part of each slip curve the force is a
  // stiffness times the slip speed, and the slip speed at the end of the step is solved for
  // together with the spin and chassis response. That keeps 50 Hz stable down to a standstill,
  // where the explicit form overshoots. Past the extremum the force is the curve's value,
  // limited to what stops the slip in this step.
  const double vLong = velocity.dot(along);
  const double vSide = velocity.dot(side);
  const double slipSpeed = std::max(std::abs(vLong), kMinSlipSpeed);
  const double share = static_cast<double>(std::max<std::size_t>(1, body.impl()->wheels.size()));
  const btMatrix3x3& invInertia = rb.getInvInertiaTensorWorld();
  auto inverseMass = [&](const btVector3& d) {
    const btVector3 arm = rel.cross(d);
    return share * rb.getInvMass() + arm.dot(invInertia * arm);
  };
  const double invMassLong = inverseMass(along);
  const double invMassSide = inverseMass(side);

  const WheelFrictionCurve& fc = w.forwardFriction;
  const WheelFrictionCurve& sc = w.sidewaysFriction;
  const double peakLong = load * std::max(0.0f, fc.extremumValue * fc.stiffness);
  const double peakSide = load * std::max(0.0f, sc.extremumValue * sc.stiffness);
  const double linearLong = std::max(1e-4f, fc.extremumSlip) * slipSpeed;  // slip speed at the extremum
  const double linearSide = std::max(1e-4f, sc.extremumSlip) * slipSpeed;
  const double kLong = peakLong / linearLong;
  const double kSide = peakSide / linearSide;

  // Force along `along` for slip speed u, its free rate of change a, and the slip speed's
  // response c to a unit force.
  auto solve = [&](double u, double a, double c, double k, double linear, const WheelFrictionCurve& curve) {
    const double free = u + dt * a;
    const double u1 = free / (1 + dt * c * k);
    if (std::abs(u1) <= linear) return k * u1;
    const double f = sign(free) * load * curve.evaluate(static_cast<float>(std::abs(u1) / slipSpeed));
    const double stop = std::abs(free) / (dt * c);
    return std::clamp(f, -stop, stop);
  };

  double sideForce = -solve(vSide, 0, invMassSide, kSide, linearSide, sc);

  const double spinResponse = radius * radius / inertia + invMassLong;
  const double u = wi.omega * radius - vLong;
  const double driveRate = radius * (motor - damping * wi.omega) / inertia;
  double longForce = solve(u, driveRate, spinResponse, kLong, linearLong, fc);
  double omega = wi.omega + dt * (motor - damping * wi.omega - longForce * radius) / inertia;
  bool locked = std::abs(omega) <= brakeStep;
  double brakeSign = 0;
  if (locked) {
    // The brake holds the wheel: the tyre slides with the chassis alone.
    longForce = solve(-vLong, 0, invMassLong, kLong, linearLong, fc);
  } else if (brake > 0) {
    brakeSign = sign(omega);
    const double rate = radius * (motor - damping * wi.omega - brakeSign * brake) / inertia;
    longForce = solve(u, rate, spinResponse, kLong, linearLong, fc);
  }

  // Grip shared between the two directions.
  const double used = std::hypot(peakLong > 0 ? longForce / peakLong : 0, peakSide > 0 ? sideForce / peakSide : 0);
  if (used > 1) {
    longForce /= used;
    sideForce /= used;
  }
  if (locked) {
    omega = 0;
  } else {
    omega = wi.omega + dt * (motor - damping * wi.omega - brakeSign * brake - longForce * radius) / inertia;
    if (brakeSign != 0 && sign(omega) != brakeSign) omega = 0;  // a brake stops a wheel, never turns it back
  }

  const double vLongAfter = vLong + dt * longForce * invMassLong;
  const double vSideAfter = vSide + dt * sideForce * invMassSide;
  hit.forwardSlip = static_cast<float>((omega * radius - vLongAfter) / slipSpeed);
  hit.sidewaysSlip = static_cast<float>(vSideAfter / slipSpeed);

  // The ground pushes back along its normal: the strut's load reaches the ground through the
  // wheel, and the suspension arms take its part across the normal. Pushing along the body's own
  // up instead would turn any pitch or roll of the body (an off-centre centre of mass leans it)
  // into a push that a free-rolling wheel cannot hold, and a parked car would creep.
  const btVector3 force = normal * static_cast<btScalar>(load) + along * static_cast<btScalar>(longForce) +
                          side * static_cast<btScalar>(sideForce);
  rb.applyForce(force, rel);
  if (ground && !ground->isStaticOrKinematicObject()) {
    ground->applyForce(-force, point - ground->getCenterOfMassPosition());
    ground->activate(true);
  }

  wi.grounded = true;
  wi.hit = hit;
  spin(omega);
}
}  // namespace wr
