#include "platform/effects/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

namespace {
constexpr float kHalfPi = 1.5707963267948966f;
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void EngineSound::begin() {
  if (sources.empty()) sources = object().getComponents<AudioSource>();
  std::erase(sources, nullptr);
  revs_ = object().getComponentInParent<EngineRevsSource>();
  if (!revs_) log("no engine revs above this object: the engine note stays at idle");
  if (sources.empty()) {
    log("no AudioSource for the engine note: the engine is silent");
    return;
  }
  // Bands without their revs take the ones after the last given, so every source has a place.
  while (bandRpm.size() < sources.size()) bandRpm.push_back(bandRpm.empty() ? idleRpm : bandRpm.back() * 1.5f);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    AudioSource* s = sources[i];
    if (!s->clip && i < std::size(kBandClips)) s->clip = AudioClip::named(kBandClips[i]);
    s->loop = true;
  }
  weights_.assign(sources.size(), 0.0f);
  follow(idleRpm, idleVolume);
  for (AudioSource* s : sources)
    if (!s->isPlaying()) s->play();
}

void EngineSound::follow(float rpm, float volume) {
  rpm_ = rpm;
  const std::size_t n = sources.size();
  std::fill(weights_.begin(), weights_.end(), 0.0f);
  // The band at or below the revs and the one above share the sound; below the first or above the
  // last, that band alone.
  std::size_t low = 0;
  while (low + 1 < n && bandRpm[low + 1] <= rpm) ++low;
  if (low + 1 >= n || rpm <= bandRpm[low]) {
    weights_[low] = 1;
  } else {
    const float x = std::clamp((rpm - bandRpm[low]) / (bandRpm[low + 1] - bandRpm[low]), 0.0f, 1.0f);
    weights_[low] = std::cos(x * kHalfPi);
    weights_[low + 1] = std::sin(x * kHalfPi);
  }
  for (std::size_t i = 0; i < n; ++i) {
    sources[i]->volume = volume * weights_[i];
    sources[i]->pitch = std::clamp(bandRpm[i] > 0 ? rpm / bandRpm[i] : 1.0f, 0.25f, 4.0f);
  }
}

void EngineSound::frameTick() {
  if (sources.empty() || !revs_) return;
  follow(math::lerp(idleRpm, topRpm, unit(revs_->engineRevs())),
         math::lerp(idleVolume, fullVolume, unit(std::abs(revs_->acceleratorInput()))));
}

void EngineSound::describe(ComponentFields<EngineSound>& f) {
  f.field("sources", &EngineSound::sources)
      .field("bandRpm", &EngineSound::bandRpm)
      .field("idleRpm", &EngineSound::idleRpm)
      .field("topRpm", &EngineSound::topRpm)
      .field("idleVolume", &EngineSound::idleVolume)
      .field("fullVolume", &EngineSound::fullVolume);
}

}  // namespace wr
