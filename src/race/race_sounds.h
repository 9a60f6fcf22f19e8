#pragma once
// The race's music and the sting that marks its end: the race theme loops from the scene's
// start; when the race is decided the music fades out in real time (the race slows to a crawl
// behind the end panel) and the win or the lose sting plays once. Sound only.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class AudioClip;
class AudioSource;
class RaceController;

class RaceSounds : public Component {
 public:
  AudioSource* musicSource = nullptr;  // loops the race theme
  AudioSource* stingSource = nullptr;  // plays the end's sting
  const AudioClip* winSting = nullptr;   // "win_sting" when not set
  const AudioClip* loseSting = nullptr;  // "lose_sting" when not set
  float musicFadeSeconds = 1.5f;         // real seconds

  bool stingPlayed() const { return stingPlayed_; }

  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<RaceSounds>& f);

 private:
  RaceController* race_ = nullptr;
  bool stingPlayed_ = false;
};

}  // namespace wr
