#pragma once
// Plays clips into the mixer: one looping or one-shot voice of its own clip, plus any number of
// one-shots. Silent while the global audio pause is on (Engine::setAudioPaused): its voices hold
// their place and go on when the pause ends, and a one-shot asked for during the pause is
// dropped rather than saved up to burst out at the end of it. `volume` and `pitch` may be
// written directly; the voices follow them each frame. A clip whose file gave no samples plays
// as silence, and the log says so once for each source and clip.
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
  // Moves `volume` to `target` over `seconds` of real time, from the next frames on: a loop that
  // is not playing starts when the target is above 0, and stops once its volume has come down
  // to 0, so a running machine fades in and out instead of clicking on and off.
  void fadeTo(float target, float seconds);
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
  void sayIfSilent(const AudioClip* c);
  void stopLoop();  // its own voice, not the one-shots
  void follow();  // volume, pitch and the pause onto the voices
  AudioMixer::VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
  bool voicesPaused_ = false;
  bool fading_ = false;
  float fadeTarget_ = 0;
  float fadeRate_ = 0;  // volume per real second
  std::vector<const AudioClip*> saidSilent_;
};

}  // namespace wr
