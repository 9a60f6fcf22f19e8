#include "platform/audio/audio_source.h"

#include "platform/audio/audio_clip.h"
#include "platform/component_registry.h"
#include "platform/engine.h"

namespace wr {

bool AudioSource::muted() const { return engine().audioPaused(); }

void AudioSource::play() {
  AudioMixer& mixer = AudioMixer::global();
  if (voice_) mixer.stop(voice_);
  voicesPaused_ = muted();
  voice_ = mixer.start(clip, volume, pitch, loop, voicesPaused_);
}

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
  if (muted()) return;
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
    mixer.setVolume(s.id, volume * s.volumeScale);
    if (pause != voicesPaused_) mixer.setVoicePaused(s.id, pause);
  }
  voicesPaused_ = pause;
}

void AudioSource::frameTick() { follow(); }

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
