#pragma once
// Mixes every playing voice into interleaved stereo floats. The audio device's thread calls
// mix(); sources start and stop voices from the main thread, so the voice list is the one other
// place that takes a lock (the audio thread is the platform's, not the game's).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace wr {

class AudioClip;

class AudioMixer {
 public:
  static AudioMixer& global();

  using VoiceId = std::uint64_t;  // 0 is never a voice
  // At most this many voices sound at once; a new one replaces the oldest one-shot (or, when all
  // loop, the oldest voice). Without an audio device nothing drains finished one-shots, so the
  // cap also bounds the list in headless runs.
  static constexpr std::size_t kMaxVoices = 64;
  // 0 (nothing starts) for a null or empty clip. Pitch 1 plays at the clip's own rate, 2 an
  // octave up; 0 holds the voice still; volume and pitch below 0 count as 0.
  VoiceId start(const AudioClip* clip, float volume, float pitch, bool loop, bool paused = false);
  void stop(VoiceId id);
  void setVolume(VoiceId id, float volume);
  void setPitch(VoiceId id, float pitch);
  // Started and not finished or stopped (a paused voice still counts).
  bool playing(VoiceId id) const;
  // One voice held silent at its position (a source under the game's audio pause).
  void setVoicePaused(VoiceId id, bool paused);
  // Everything silent with positions kept (the window minimised).
  void setPaused(bool paused);
  bool paused() const;
  std::size_t voiceCount() const;
  void stopAll();
  // Fills `frames` stereo frames at `sampleRate` (clips are resampled by their pitch).
  void mix(float* stereoOut, int frames, int sampleRate);

 private:
  struct Voice {
    VoiceId id;
    const AudioClip* clip;
    float volume, pitch;
    bool loop;
    bool paused;
    double position;  // in source samples
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  bool paused_ = false;
};

}  // namespace wr
