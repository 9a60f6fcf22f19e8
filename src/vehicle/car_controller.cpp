#include "vehicle/car_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/effects/wheel_effects.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace wr {
namespace {

constexpr float kMphPerMetrePerSecond = 2.23693629f;
constexpr float kKphPerMetrePerSecond = 3.6f;
// Metres per second under which the vehicle counts as standing.
constexpr float kRestSpeed = 0.5f;

WheelHit groundHit(const WheelCollider& wheel) {
  WheelHit hit;
  wheel.getGroundHit(hit);
  return hit;
}

}  // namespace

float CarController::CurrentSpeed() const {
  return m_Rigidbody ? glm::length(m_Rigidbody->velocity()) * kMphPerMetrePerSecond : 0.0f;
}

float CarController::unitsPerMetrePerSecond() const {
  return m_SpeedType == SpeedType::MPH ? kMphPerMetrePerSecond : kKphPerMetrePerSecond;
}

void CarController::begin() {
  initialSteerAngle = m_MaximumSteerAngle;
  if (RigidBody* body = m_WheelColliders[0]->attachedRigidbody()) body->setCenterOfMass(m_CentreOfMassOffset);
  // Any positive hand-brake input must lock the rear wheels outright.
  m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
  m_Rigidbody = getComponent<RigidBody>();
  m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;
}

void CarController::Move(float steering, float accel, float footbrake, float handbrake) {
  for (int i = 0; i < 4; ++i) {
    // A vehicle may go without visible wheels (the drive model's own tests do).
    if (!optionalRef(m_WheelMeshes[i], "m_WheelMeshes")) continue;
    Vec3 position;
    Quat rotation;
    m_WheelColliders[i]->getWorldPose(position, rotation);
    m_WheelMeshes[i]->transform().setPositionAndRotation(position, rotation);
  }

  steering = std::clamp(steering, -1.0f, 1.0f);
  accelInput_ = accel = std::clamp(accel, 0.0f, 1.0f);
  // Only backward input brakes (or reverses); a positive value here is no brake at all.
  brakeInput_ = footbrake = -std::clamp(footbrake, -1.0f, 0.0f);
  handbrake = std::clamp(handbrake, 0.0f, 1.0f);

  // The limit and the speed are those of the previous tick.
  m_SteerAngle = steering * (m_MaximumSteerAngle - speed / 25);
  for (int i = 0; i < 2; ++i) m_WheelColliders[i]->steerAngle = m_SteerAngle;

  SteerHelper();
  ApplyDrive(accel, footbrake);
  CapSpeed();

  // Overrides the foot brake on the rear wheels, so the foot brake ends up on the front pair.
  for (int i = 2; i < 4; ++i)
    m_WheelColliders[i]->brakeTorque = handbrake > 0 ? handbrake * m_MaxHandbrakeTorque : 0.0f;

  CalculateRevs();
  GearChanging();
  AddDownForce();
  CheckForWheelSpin();
  TractionControl();
}

void CarController::SteerHelper() {
  for (int i = 0; i < 4; ++i)
    if (groundHit(*m_WheelColliders[i]).normal == Vec3(0)) return;  // a wheel in the air: no grip to turn with

  const float heading = transform().eulerAngles().y;
  // A jump of 10 degrees or more (the 359 -> 0 wrap among them) is not a steering change.
  if (std::abs(m_OldRotation - heading) < 10 && m_Rigidbody) {
    const Quat turn = math::angleAxis((heading - m_OldRotation) * m_SteerHelper, math::kUp);
    m_Rigidbody->setVelocity(turn * m_Rigidbody->velocity());
  }
  m_OldRotation = heading;
}

void CarController::ApplyDrive(float accel, float footbrake) {
  if (speed > 25)
    m_MaximumSteerAngle = (m_Topspeed / speed + 20) / 1.05f;
  else
    m_MaximumSteerAngle = initialSteerAngle;

  auto drive = [this](int i, float thrust) {
    m_WheelColliders[i]->motorTorque = thrust;
    m_WheelColliders[i]->brakeTorque = 0;
  };
  // Reversing drives all four wheels; the pair the drive type leaves out must let go of that
  // torque again, or after one reverse it fights the driven pair for the rest of the race.
  for (WheelCollider* wheel : m_WheelColliders) wheel->motorTorque = 0;
  switch (m_CarDriveType) {
    case CarDriveType::FourWheelDrive:
      for (int i = 0; i < 4; ++i) drive(i, accel * (m_CurrentTorque / 4));
      break;
    case CarDriveType::FrontWheelDrive:
      for (int i = 0; i < 2; ++i) drive(i, accel * (m_CurrentTorque / 2));
      break;
    case CarDriveType::RearWheelDrive:
      for (int i = 2; i < 4; ++i) drive(i, accel * (m_CurrentTorque / 2));
      break;
  }

  // The same backward input brakes while rolling forward and reverses once the vehicle moves
  // away from its nose. At a standstill the direction of travel is only noise, so there a press
  // that began at rest reverses once it has been held there for a moment, which keeps a tap of
  // the pedal from lurching the vehicle back. A press that braked the vehicle to a stop holds it
  // there for as long as it is held: a driver stopping in a zone stays stopped, and lets go and
  // presses again to back up.
  const Vec3 velocity = m_Rigidbody ? m_Rigidbody->velocity() : Vec3(0);
  const bool atRest = glm::length(velocity) < kRestSpeed;
  const float travelAngle = math::angle(transform().forward(), velocity);
  const bool rollingForward = !atRest && travelAngle < 50;
  if (footbrake <= 0) {
    pressBraked_ = false;
    ticksHeldAtRest_ = 0;
  } else {
    if (rollingForward) pressBraked_ = true;
    ticksHeldAtRest_ = atRest ? ticksHeldAtRest_ + 1 : 0;
  }
  const bool reversing = footbrake > 0 && !rollingForward &&
                         (!atRest || (!pressBraked_ && ticksHeldAtRest_ >= kReverseFromRestTicks));
  const float reverseSpeed = glm::length(velocity) * unitsPerMetrePerSecond();
  const bool manoeuvringPace = CurrentSpeed() < kEngineBrakingBelowMph;
  for (int i = 0; i < 4; ++i) {
    WheelCollider* wheel = m_WheelColliders[i];
    if (reversing) {
      wheel->brakeTorque = 0;
      wheel->motorTorque = reverseSpeed < m_MaxReverseSpeed ? -m_ReverseTorque * footbrake : 0.0f;
    } else if (footbrake > 0) {
      wheel->brakeTorque = m_BrakeTorque * footbrake;
    } else if (accel <= 0 && manoeuvringPace) {
      // Off both pedals at a manoeuvring pace the engine holds the vehicle back, as a loaded
      // truck's does: without it a vehicle let go of rolls on for tens of metres, forwards out
      // through a zone or backwards out of the yard. Faster, the air's drag is enough.
      wheel->brakeTorque = m_BrakeTorque * m_EngineBraking;
    } else if (accel > 0 || rollingForward) {
      wheel->brakeTorque = 0;
    }
  }
}

void CarController::CapSpeed() {
  if (!m_Rigidbody) return;
  const Vec3 velocity = m_Rigidbody->velocity();
  const float factor = unitsPerMetrePerSecond();
  speed = glm::length(velocity) * factor;
  const float cap = speedLimit > 0 ? std::min(m_Topspeed, speedLimit * factor) : m_Topspeed;
  if (speed > cap) m_Rigidbody->setVelocity((cap / factor) * glm::normalize(velocity));
}

void CarController::CalculateGearFactor() {
  const float f = std::abs(CurrentSpeed() / MaxSpeed());
  const float low = static_cast<float>(m_GearNum) / NoOfGears;
  const float high = static_cast<float>(m_GearNum + 1) / NoOfGears;
  const float target = math::inverseLerp(low, high, f);
  m_GearFactor += (target - m_GearFactor) * math::clamp01(5 * time().deltaTime);
}

void CarController::CalculateRevs() {
  CalculateGearFactor();
  const float g = static_cast<float>(m_GearNum) / NoOfGears;
  const float low = ULerp(0, m_RevRangeBoundary, CurveFactor(g));
  const float high = ULerp(m_RevRangeBoundary, 1, g);
  revs_ = ULerp(low, high, m_GearFactor);
}

void CarController::GearChanging() {
  const float f = std::abs(CurrentSpeed() / m_Topspeed);
  const float up = static_cast<float>(m_GearNum + 1) / NoOfGears;
  const float down = static_cast<float>(m_GearNum) / NoOfGears;
  if (m_GearNum > 0 && f < down) {
    --m_GearNum;
  } else if (f > up && m_GearNum < NoOfGears - 1) {
    ++m_GearNum;
  }
}

void CarController::AddDownForce() {
  RigidBody* body = m_WheelColliders[0]->attachedRigidbody();
  if (!body) return;
  body->addForce(-transform().up() * m_Downforce * glm::length(body->velocity()), ForceMode::Force);
}

void CarController::CheckForWheelSpin() {
  for (int i = 0; i < 4; ++i) {
    WheelEffects* effects = m_WheelEffects[i];
    // Smoke, skid marks and sound are dressing: the drive model's tests run without them.
    if (!optionalRef(effects, "m_WheelEffects")) continue;
    const WheelHit hit = groundHit(*m_WheelColliders[i]);
    if (std::abs(hit.forwardSlip) >= m_SlipLimit || std::abs(hit.sidewaysSlip) >= m_SlipLimit) {
      effects->EmitTyreSmoke();
      // One skid sound at a time is enough for the whole vehicle.
      if (!AnySkidSoundPlaying()) effects->PlayAudio();
    } else {
      if (effects->PlayingAudio()) effects->StopAudio();
      effects->EndSkidTrail();
    }
  }
}

bool CarController::AnySkidSoundPlaying() const {
  for (const WheelEffects* effects : m_WheelEffects)
    if (optionalRef(effects, "m_WheelEffects") && effects->PlayingAudio()) return true;
  return false;
}

void CarController::TractionControl() {
  int first = 0, last = 3;
  if (m_CarDriveType == CarDriveType::RearWheelDrive) first = 2;
  if (m_CarDriveType == CarDriveType::FrontWheelDrive) last = 1;
  for (int i = first; i <= last; ++i) AdjustTorque(groundHit(*m_WheelColliders[i]).forwardSlip);
}

void CarController::AdjustTorque(float forwardSlip) {
  // Signed on purpose: only forward spin under drive cuts the torque, never a braking slip.
  if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0) {
    m_CurrentTorque -= 10 * m_TractionControl;
  } else {
    m_CurrentTorque += 10 * m_TractionControl;
    if (m_CurrentTorque > m_FullTorqueOverAllWheels) m_CurrentTorque = m_FullTorqueOverAllWheels;
  }
}

void CarController::describe(ComponentFields<CarController>& f) {
  f.field("m_CarDriveType", &CarController::m_CarDriveType)
      .required("m_WheelColliders", &CarController::m_WheelColliders)
      .field("m_WheelMeshes", &CarController::m_WheelMeshes)
      .field("m_WheelEffects", &CarController::m_WheelEffects)
      .field("m_CentreOfMassOffset", &CarController::m_CentreOfMassOffset)
      .field("m_MaximumSteerAngle", &CarController::m_MaximumSteerAngle)
      .field("m_SteerHelper", &CarController::m_SteerHelper)
      .field("m_TractionControl", &CarController::m_TractionControl)
      .field("m_FullTorqueOverAllWheels", &CarController::m_FullTorqueOverAllWheels)
      .field("m_ReverseTorque", &CarController::m_ReverseTorque)
      .field("m_MaxHandbrakeTorque", &CarController::m_MaxHandbrakeTorque)
      .field("m_Downforce", &CarController::m_Downforce)
      .field("m_SpeedType", &CarController::m_SpeedType)
      .field("m_Topspeed", &CarController::m_Topspeed)
      .field("m_RevRangeBoundary", &CarController::m_RevRangeBoundary)
      .field("m_SlipLimit", &CarController::m_SlipLimit)
      .field("m_BrakeTorque", &CarController::m_BrakeTorque)
      .field("m_EngineBraking", &CarController::m_EngineBraking)
      .field("m_MaxReverseSpeed", &CarController::m_MaxReverseSpeed);
  f.inspect("m_SteerAngle", &CarController::m_SteerAngle)
      .inspect("m_GearNum", &CarController::m_GearNum)
      .inspect("m_GearFactor", &CarController::m_GearFactor)
      .inspect("m_OldRotation", &CarController::m_OldRotation)
      .inspect("m_CurrentTorque", &CarController::m_CurrentTorque)
      .inspect("controlsEnabled", &CarController::controlsEnabled)
      .inspect("speed", &CarController::speed)
      .inspect("initialSteerAngle", &CarController::initialSteerAngle);
  f.inspectValue("BrakeInput", [](const CarController& c) { return c.BrakeInput(); })
      .inspectValue("AccelInput", [](const CarController& c) { return c.AccelInput(); })
      .inspectValue("Revs", [](const CarController& c) { return c.Revs(); })
      // How far the body leans from upright, in degrees (a drive trace shows how near it came
      // to tipping over).
      .inspectValue("TiltAngle", [](const CarController& c) { return math::angle(c.transform().up(), math::kUp); });
}

}  // namespace wr
