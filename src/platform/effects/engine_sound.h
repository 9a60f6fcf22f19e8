#pragma once
// The engine note of a vehicle: a few looping recordings of the engine at steady revs (bands,
// lowest first), all playing at once; the two around the engine's present revs are heard,
// crossfaded at equal power, each pitched from the revs it was made at to the present ones, so
// the note rises smoothly through the gear and its character changes from idle to the top. The
// volume rises with the accelerator. The revs come from whatever component at or above this
// object implements EngineRevsSource (the vehicle's drive model), so that this package needs
// nothing of the game's own. Sound only: nothing here feeds back into the drive.
#include <vector>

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
  // One source per band, lowest first; the AudioSources on this object when none are given. A
  // source without a clip plays the band of the same place in kBandClips.
  std::vector<AudioSource*> sources;
  std::vector<float> bandRpm{720, 1440, 2400, 3600};  // the revs (rpm) each band was made at
  float idleRpm = 720;      // rpm at revs 0
  float topRpm = 3800;      // rpm at revs 1
  float idleVolume = 0.35f;  // volume off the accelerator
  float fullVolume = 0.9f;   // volume at full accelerator

  static constexpr const char* kBandClips[4] = {"engine_idle", "engine_low", "engine_mid", "engine_high"};

  // How loud each band is now (0..1, the squares summing to 1) and the revs they follow.
  float bandWeight(std::size_t band) const { return band < weights_.size() ? weights_[band] : 0; }
  float rpm() const { return rpm_; }

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<EngineSound>& f);

 private:
  void follow(float rpm, float volume);
  const EngineRevsSource* revs_ = nullptr;
  std::vector<float> weights_;
  float rpm_ = 0;
};

}  // namespace wr
