#pragma once
// Per-wheel tyre smoke, skid sound and skid trail of the vehicle effects package. It sits on the
// wheel's object; the tyre meets the ground where the wheel collider on the same object touches it,
// or `groundOffset` metres below the object's origin where there is no grounded wheel.
// A skid trail is a line of ground points laid while the wheel skids; the renderer draws
// trails() as dark strips of `trailWidth`. An ended trail stays on the road for 10 seconds of
// game time. A wheel given no smoke emitter makes its own tyre smoke when it is created.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class AudioSource;
class ParticleSystem;

class WheelEffects : public Component {
 public:
  AudioSource* skidSource = nullptr;  // plays the skid clip; may be null (silent)
  ParticleSystem* smoke = nullptr;    // puffs of tyre smoke; null: the wheel adds its own when created
  float groundOffset = 0.4f;          // metres from the object's origin down to the tyre's contact, without a wheel
  float trailWidth = 0.3f;            // metres across a skid trail (the tyre's tread)
  static constexpr float kTrailLife = 10;       // game seconds an ended trail stays
  static constexpr float kTrailSpacing = 0.2f;  // metres between a trail's points
  // A wheel keeps at most this many trails, of at most this many points each (a longer skid goes
  // on in a new trail, and a new trail beyond the count takes the oldest one's place): their
  // storage is made once, so a skidding car costs the heap nothing from frame to frame.
  static constexpr int kMaxTrails = 8;
  static constexpr int kMaxTrailPoints = 160;

  struct SkidTrail {
    std::vector<Vec3> points;  // world, on the ground, oldest first
    float removeIn = -1;       // game seconds left once ended; -1 while it is still being laid
  };

  // Puffs smoke at the wheel's contact point and starts a skid trail if none runs.
  void EmitTyreSmoke();
  void PlayAudio();
  void StopAudio();
  bool PlayingAudio() const { return playingAudio_; }
  // Detaches the running trail; it is removed 10 seconds later.
  void EndSkidTrail();
  bool skidding() const { return skidding_; }
  int smokePuffs() const { return smokePuffs_; }
  // The running trail (if skidding) and the ended ones still on the road.
  const std::vector<SkidTrail>& trails() const { return trails_; }
  void created() override;
  void frameTick() override;
  void disabled() override;
  static void describe(ComponentFields<WheelEffects>& f);

 private:
  Vec3 contactPoint() const;
  void extendTrail();
  void startTrail();
  void retire(SkidTrail& t);
  bool playingAudio_ = false;
  bool skidding_ = false;
  int smokePuffs_ = 0;
  std::vector<SkidTrail> trails_;  // the running one, if any, is last
  std::vector<std::vector<Vec3>> sparePoints_;  // storage of removed trails, for the next ones
};

}  // namespace wr
