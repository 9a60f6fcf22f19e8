/*
 * Drives an AudioSource from a vehicle's revs and accelerator. begin() finds both ends and starts
 * the loop at idle; frameTick() then only writes pitch and volume, which the source puts onto its
 * voice.
 */
#include "platform/effects/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/component_registry.h"

namespace wr {

void EngineSound::begin() {
  if (!source) source = getComponent<AudioSource>();
  revs_ = object().getComponentInParent<EngineRevsSource>();
  if (!revs_) log("no engine revs above this object: the engine note stays at idle");
  if (!source) return;
  if (!source->clip) source->clip = AudioClip::named("engine");
  source->loop = true;
  source->pitch = idlePitch;
  source->volume = idleVolume;
  // A source that is already playing is left alone, so its note does not start over.
  if (!source->isPlaying()) source->play();
}

void EngineSound::frameTick() {
  if (!source || !revs_) return;
  auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  // With the default pitches, revs of 0.5 give 0.6 + 0.5 * 1.6 = 1.4.
  source->pitch = math::lerp(idlePitch, topPitch, unit(revs_->engineRevs()));
  // The absolute value makes a negative input as loud as a positive one: -1 gives fullVolume.
  source->volume = math::lerp(idleVolume, fullVolume, unit(std::abs(revs_->acceleratorInput())));
}

void EngineSound::describe(ComponentFields<EngineSound>& f) {
  f.field("source", &EngineSound::source)
      .field("idlePitch", &EngineSound::idlePitch)
      .field("topPitch", &EngineSound::topPitch)
      .field("idleVolume", &EngineSound::idleVolume)
      .field("fullVolume", &EngineSound::fullVolume);
}

}  // namespace wr
