/*
 * Keeps a list of voices behind one mutex and sums them into a stereo block when mix() is called.
 * The control calls find a voice by its id and change nothing if it has already ended, so a caller
 * may keep an old id. mix() moves each voice through its clip and drops one-shots that reach the
 * end.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"

namespace wr {

namespace {
// NaN and infinity become 0 as well, so a voice's position stays finite and never moves backwards.
float nonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
}  // namespace

AudioMixer& AudioMixer::global() {
  static AudioMixer mixer;
  return mixer;
}

AudioMixer::VoiceId AudioMixer::start(const AudioClip* clip, float volume, float pitch, bool loop, bool paused) {
  // samples() may synthesise the clip here, before the lock is taken, so mix() need not wait for
  // it.
  if (!clip || clip->samples().empty() || clip->sampleRate() <= 0) return 0;
  std::lock_guard lock(mutex_);
  if (voices_.size() >= kMaxVoices) {
    // Voices are appended and erased in order, so the first one-shot found is the oldest.
    auto oneShot = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
    voices_.erase(oneShot != voices_.end() ? oneShot : voices_.begin());
  }
  const VoiceId id = next_++;
  voices_.push_back(Voice{id, clip, nonNegative(volume), nonNegative(pitch), loop, paused, 0.0});
  return id;
}

void AudioMixer::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::setVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == id) v.volume = nonNegative(volume);
}

void AudioMixer::setPitch(VoiceId id, float pitch) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == id) v.pitch = nonNegative(pitch);
}

bool AudioMixer::playing(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::setVoicePaused(VoiceId id, bool paused) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == id) v.paused = paused;
}

void AudioMixer::setPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

bool AudioMixer::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

std::size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void AudioMixer::stopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

void AudioMixer::mix(float* stereoOut, int frames, int sampleRate) {
  if (!stereoOut || frames <= 0) return;
  // Silence goes in first, so a paused mixer still hands back a valid block.
  std::fill(stereoOut, stereoOut + 2 * std::size_t(frames), 0.0f);
  if (sampleRate <= 0) return;
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (Voice& v : voices_) {
    if (v.paused) continue;
    const std::vector<float>& s = v.clip->samples();
    const double n = double(s.size());
    // Source samples per output frame: a 44100 Hz clip at pitch 2 into 48000 Hz advances 1.8375.
    const double step = double(v.clip->sampleRate()) * v.pitch / sampleRate;
    bool finished = false;
    for (int f = 0; f < frames; ++f) {
      // Linear interpolation between neighbouring samples; a looping voice reads across the
      // loop point into the clip's start, a one-shot fades into silence after its end.
      const std::size_t i = std::size_t(v.position);
      const float frac = float(v.position - double(i));
      // In range because the position is below n on entry to each pass: it starts at 0, and
      // reaching n wraps or ends the voice.
      const float a = s[i];
      const float b = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.0f);
      const float sample = (a + (b - a) * frac) * v.volume;
      stereoOut[2 * f] += sample;
      stereoOut[2 * f + 1] += sample;
      v.position += step;
      if (v.position >= n) {
        if (!v.loop) {
          finished = true;
          break;
        }
        // Keeps the overshoot, and copes with a step longer than the clip: with n = 100, 101.5
        // becomes 1.5.
        v.position = std::fmod(v.position, n);
      }
    }
    // Only marked here, since erasing would invalidate the loop over voices_.
    if (finished) v.clip = nullptr;
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.clip; });
  for (int k = 0; k < 2 * frames; ++k) stereoOut[k] = std::clamp(stereoOut[k], -1.0f, 1.0f);
}

}  // namespace wr
