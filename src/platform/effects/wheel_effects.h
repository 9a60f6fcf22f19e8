#pragma once
// Per-wheel tyre smoke, skid sound and skid trail of the vehicle effects package.
#include "platform/component.h"

namespace wr {

class AudioSource;

class WheelEffects : public Component {
 public:
  AudioSource* skidSource = nullptr;  // plays the skid clip; may be null (silent)

  // Puffs smoke at the wheel's contact point and starts a skid trail if none runs.
  void EmitTyreSmoke();
  void PlayAudio();
  void StopAudio();
  bool PlayingAudio() const { return playingAudio_; }
  // Detaches the running trail; it is removed 10 seconds later.
  void EndSkidTrail();
  bool skidding() const { return skidding_; }
  int smokePuffs() const { return smokePuffs_; }
  void frameTick() override;
  static void describe(ComponentFields<WheelEffects>& f);

 private:
  bool playingAudio_ = false;
  bool skidding_ = false;
  int smokePuffs_ = 0;
  float trailEndTimer_ = -1;
};

}  // namespace wr
