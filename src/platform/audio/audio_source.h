#pragma once
// Plays clips into the mixer: one looping or one-shot voice of its own clip, plus any number of
// one-shots. Silent while the global audio pause is on (Engine::setAudioPaused).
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
  void begin() override;
  void disabled() override;
  static void describe(ComponentFields<AudioSource>& f);
};

}  // namespace wr
