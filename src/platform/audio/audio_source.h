#pragma once
// Plays clips into the mixer: one looping or one-shot voice of its own clip, plus any number of
// one-shots. Silent while the global audio pause is on (Engine::setAudioPaused): its voices hold
// their place and go on when the pause ends, and a one-shot asked for during the pause is
// dropped rather than saved up to burst out at the end of it. `volume` and `pitch` may be
// written directly; the voices follow them each frame.
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/component.h"

namespace wr {

class AudioClip;

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;

  void play();
  void playOneShot(const AudioClip* c, float volumeScale = 1);
  void stop();
  bool isPlaying() const;
  void setVolume(float v) { volume = v; }
  void setPitch(float p) { pitch = p; }
  void begin() override;
  void frameTick() override;
  void disabled() override;
  ~AudioSource() override;
  static void describe(ComponentFields<AudioSource>& f);

 private:
  struct OneShot {
    AudioMixer::VoiceId id;
    float volumeScale;
  };
  bool muted() const;
  void follow();  // volume, pitch and the pause onto the voices
  AudioMixer::VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
  bool voicesPaused_ = false;
};

}  // namespace wr
