#pragma once
// The drive model of the player's vehicle: turns steering, accelerator, foot brake and hand
// brake into wheel steer angles and torques once per physics tick, on the engine's wheel
// colliders. It reads no input of its own; CarUserControl calls Move while controlsEnabled.
#include <array>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/effects/brake_light.h"
#include "platform/effects/engine_sound.h"
#include "platform/math.h"

namespace wr {

class WheelCollider;
class WheelEffects;
class RigidBody;

enum class CarDriveType { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };
template <> struct EnumRange<CarDriveType> { static constexpr int count = 3; };
enum class SpeedType { MPH = 0, KPH = 1 };
template <> struct EnumRange<SpeedType> { static constexpr int count = 2; };

// Wheels are always numbered 0, 1 front (steered) and 2, 3 rear (hand brake).
class CarController : public Component, public EngineRevsSource, public BrakeSignalSource {
 public:
  static constexpr int NoOfGears = 5;
  // Physics ticks (0.3 s of game time) a backward press that began at rest is held before the
  // vehicle reverses.
  static constexpr int kReverseFromRestTicks = 15;
  static constexpr float kEngineBrakingBelowMph = 15;  // about 24 km/h

  CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;
  std::array<WheelCollider*, 4> m_WheelColliders{};
  std::array<SceneObject*, 4> m_WheelMeshes{};  // visible wheels that follow the colliders
  std::array<WheelEffects*, 4> m_WheelEffects{};
  Vec3 m_CentreOfMassOffset{0};  // body-local, applied at begin
  float m_MaximumSteerAngle = 25;  // degrees; rewritten every tick from the speed
  float m_SteerHelper = 0.6f;      // 0..1 share of a heading change given to the velocity
  float m_TractionControl = 0.5f;  // 0..1
  float m_FullTorqueOverAllWheels = 2000;  // N m at full accelerator, shared by the driven wheels
  float m_ReverseTorque = 500;             // N m in total while reversing
  float m_MaxHandbrakeTorque = 1e8f;       // per unit of hand brake; replaced at begin
  float m_Downforce = 100;
  SpeedType m_SpeedType = SpeedType::MPH;
  float m_Topspeed = 200;  // in the unit of m_SpeedType
  // A limit below m_Topspeed set from outside while it applies (the site's), in m/s; 0: none.
  float speedLimit = 0;
  float m_RevRangeBoundary = 1;
  float m_SlipLimit = 0.3f;
  float m_BrakeTorque = 20000;  // N m per unit of foot brake
  float m_EngineBraking = 0.2f;   // share of m_BrakeTorque that holds back a vehicle off both pedals
  // Backwards no faster than this, in the unit of m_SpeedType (12 mph is about 19 km/h): a work
  // vehicle backs up at a manoeuvring pace, whatever its reverse torque.
  float m_MaxReverseSpeed = 12;
  float m_SteerAngle = 0;       // degrees, given to wheels 0 and 1 in the last tick
  int m_GearNum = 0;
  float m_GearFactor = 0;
  float m_OldRotation = 0;  // heading at the last steer-helper update, degrees
  float m_CurrentTorque = 0;
  RigidBody* m_Rigidbody = nullptr;
  bool controlsEnabled = false;  // written by the race management
  float speed = 0;               // measured in the last tick, unit of m_SpeedType
  float initialSteerAngle = 0;   // m_MaximumSteerAngle as configured

  float BrakeInput() const { return brakeInput_; }
  float AccelInput() const { return accelInput_; }
  float Revs() const { return revs_; }
  float CurrentSteerAngle() const { return m_SteerAngle; }
  // Miles per hour whatever m_SpeedType says.
  float CurrentSpeed() const;
  float MaxSpeed() const { return m_Topspeed; }
  // What the vehicle's engine note follows.
  float engineRevs() const override { return revs_; }
  float acceleratorInput() const override { return accelInput_; }
  // What the brake lamps follow.
  float brakeInput() const override { return brakeInput_; }

  void begin() override;
  void Move(float steering, float accel, float footbrake, float handbrake);

  static float CurveFactor(float x) { return 1 - (1 - x) * (1 - x); }
  static float ULerp(float from, float to, float value) { return (1 - value) * from + value * to; }

  static void describe(ComponentFields<CarController>& f);

 private:
  void SteerHelper();
  void ApplyDrive(float accel, float footbrake);
  void CapSpeed();
  float unitsPerMetrePerSecond() const;  // m_SpeedType's
  void CalculateRevs();
  void CalculateGearFactor();
  void GearChanging();
  void AddDownForce();
  void CheckForWheelSpin();
  bool AnySkidSoundPlaying() const;
  void TractionControl();
  void AdjustTorque(float forwardSlip);

  float brakeInput_ = 0;
  float accelInput_ = 0;
  // The backward input of the press going on: whether it has braked the vehicle while it rolled
  // forward, and for how many physics ticks it has been held with the vehicle at rest.
  bool pressBraked_ = false;
  int ticksHeldAtRest_ = 0;
  float revs_ = 0;
};

}  // namespace wr
