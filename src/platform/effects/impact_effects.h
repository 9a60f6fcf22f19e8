#pragma once
// What a hard hit sounds and looks like: when the body on this object loses more speed within
// one physics step than brakes can take, a knock plays on its audio source, as loud as the hit
// was hard, and above a speed sparks fly off its leading end from `sparks`.
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class AudioSource;
class ParticleSystem;
class RigidBody;

class ImpactEffects : public Component {
 public:
  float hardHitSpeed = 3;    // m/s lost in one physics step that counts as a hit (brakes lose 0.13)
  float fullHitSpeed = 12;   // m/s lost at which the knock is at full volume
  float sparksAbove = 8;     // m/s the body had before the hit, above which sparks fly
  int sparksPerHit = 40;
  float reach = 2.5f;        // metres from the object's origin to its ends, where sparks start
  ParticleSystem* sparks = nullptr;  // made with the component when not given

  int hits() const { return hits_; }

  void created() override;
  void begin() override;
  void physicsTick() override;
  static void describe(ComponentFields<ImpactEffects>& f);

 private:
  RigidBody* body_ = nullptr;
  AudioSource* audio_ = nullptr;
  Vec3 lastVelocity_{0};
  bool haveVelocity_ = false;
  int hits_ = 0;
};

}  // namespace wr
