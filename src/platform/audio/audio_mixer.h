#pragma once
// Mixes every playing voice into interleaved stereo floats. The audio device's thread calls
// mix(); sources start and stop voices from the main thread, so the voice list is the one other
// place that takes a lock (the audio thread is the platform's, not the game's).
#include <cstdint>
#include <mutex>
#include <vector>

namespace wr {

class AudioClip;

class AudioMixer {
 public:
  static AudioMixer& global();

  using VoiceId = std::uint64_t;
  VoiceId start(const AudioClip* clip, float volume, float pitch, bool loop);
  void stop(VoiceId id);
  void setVolume(VoiceId id, float volume);
  void setPitch(VoiceId id, float pitch);
  bool playing(VoiceId id) const;
  void setPaused(bool paused);
  void stopAll();
  // Fills `frames` stereo frames at `sampleRate` (clips are resampled by their pitch).
  void mix(float* stereoOut, int frames, int sampleRate);

 private:
  struct Voice {
    VoiceId id;
    const AudioClip* clip;
    float volume, pitch;
    bool loop;
    double position;  // in source samples
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  bool paused_ = false;
};

}  // namespace wr
