#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/component_registry.h"
#include "platform/engine.h"

namespace wr {

bool AudioSource::muted() const { return engine().audioPaused(); }

void AudioSource::sayIfSilent(const AudioClip* c) {
  if (!c || c->problem().empty() || std::find(saidSilent_.begin(), saidSilent_.end(), c) != saidSilent_.end()) return;
  saidSilent_.push_back(c);
  engine().log().warning("Audio", "the sound \"" + c->name() + "\" stays silent: " + c->problem());
}

void AudioSource::play() {
  AudioMixer& mixer = AudioMixer::global();
  if (voice_) mixer.stop(voice_);
  voicesPaused_ = muted();
  sayIfSilent(clip);
  voice_ = mixer.start(clip, volume, pitch, loop, voicesPaused_);
}

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
  if (muted()) return;
  sayIfSilent(c);
  AudioMixer& mixer = AudioMixer::global();
  std::erase_if(oneShots_, [&](const OneShot& s) { return !mixer.playing(s.id); });
  if (AudioMixer::VoiceId id = mixer.start(c, volume * volumeScale, pitch, false)) oneShots_.push_back({id, volumeScale});
}

void AudioSource::stop() {
  AudioMixer& mixer = AudioMixer::global();
  if (voice_) mixer.stop(voice_);
  voice_ = 0;
  for (const OneShot& s : oneShots_) mixer.stop(s.id);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  const AudioMixer& mixer = AudioMixer::global();
  if (voice_ && mixer.playing(voice_)) return true;
  for (const OneShot& s : oneShots_)
    if (mixer.playing(s.id)) return true;
  return false;
}

void AudioSource::begin() {
  // Room for a few sounds at once before the race starts, so that a knock in a frame does not
  // grow the list (a sound that finishes leaves its place at the next one).
  oneShots_.reserve(4);
  if (playOnAwake && clip) play();
}

void AudioSource::follow() {
  AudioMixer& mixer = AudioMixer::global();
  const bool pause = muted();
  if (voice_) {
    mixer.setVolume(voice_, volume);
    mixer.setPitch(voice_, pitch);
    if (pause != voicesPaused_) mixer.setVoicePaused(voice_, pause);
  }
  for (const OneShot& s : oneShots_) {
    // The scale is kept per one-shot so the source's volume can still change: 0.5 with a scale of
    // 0.8 gives 0.4.
    mixer.setVolume(s.id, volume * s.volumeScale);
    if (pause != voicesPaused_) mixer.setVoicePaused(s.id, pause);
  }
  // Updated last, because both checks above compare against the previous state to forward only
  // changes.
  voicesPaused_ = pause;
}

void AudioSource::fadeTo(float target, float seconds) {
  target = std::isfinite(target) ? std::max(target, 0.0f) : 0.0f;
  if (target > 0 && !isPlaying()) {
    volume = seconds > 0 ? 0 : target;
    play();
  }
  if (!fading_ && volume == target) {
    if (target <= 0) stopLoop();
    return;
  }
  if (fading_ && target == fadeTarget_) return;  // asked again on the way there
  fadeTarget_ = target;
  fadeRate_ = seconds > 0 ? std::abs(target - volume) / seconds : 0;
  fading_ = true;
}

void AudioSource::stopLoop() {
  if (voice_) AudioMixer::global().stop(voice_);
  voice_ = 0;
}

void AudioSource::frameTick() {
  if (fading_) {
    const float step = fadeRate_ > 0 ? fadeRate_ * time().unscaledDeltaTime : std::abs(fadeTarget_ - volume);
    volume = volume < fadeTarget_ ? std::min(volume + step, fadeTarget_) : std::max(volume - step, fadeTarget_);
    if (volume == fadeTarget_) {
      fading_ = false;
      if (fadeTarget_ <= 0) stopLoop();
    }
  }
  follow();
}

void AudioSource::disabled() { stop(); }

AudioSource::~AudioSource() {
  // A source destroyed with its scene while still live never hears disabled().
  AudioMixer& mixer = AudioMixer::global();
  if (voice_) mixer.stop(voice_);
  for (const OneShot& s : oneShots_) mixer.stop(s.id);
}

void AudioSource::describe(ComponentFields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake);
  f.inspectValue("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
}

}  // namespace wr
