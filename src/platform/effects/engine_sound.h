#pragma once
// The engine note of a vehicle: a looping "engine" clip whose pitch rises with the revs and whose
// volume rises with the accelerator. The revs come from whatever component at or above this
// object implements EngineRevsSource (the vehicle's drive model), so that this package needs
// nothing of the game's own.
#include "platform/component.h"

namespace wr {

class AudioSource;

class EngineRevsSource {
 public:
  virtual ~EngineRevsSource() = default;
  virtual float engineRevs() const = 0;       // 0 idle .. 1 the top of the gear
  virtual float acceleratorInput() const = 0;  // 0 .. 1
};

class EngineSound : public Component {
 public:
  AudioSource* source = nullptr;  // plays the note; the AudioSource on this object when not set
  float idlePitch = 0.6f;         // pitch at revs 0
  float topPitch = 2.2f;          // pitch at revs 1
  float idleVolume = 0.35f;       // volume off the accelerator
  float fullVolume = 0.9f;        // volume at full accelerator

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<EngineSound>& f);

 private:
  const EngineRevsSource* revs_ = nullptr;
};

}  // namespace wr
