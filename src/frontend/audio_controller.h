#pragma once
// The main menu's music and sound switches. Each press flips the stored setting and the
// container of its sources; the toggle's own state is not read, and setting the toggles from
// the store at begin never counts as a press.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class Toggle;

class AudioController : public Component {
 public:
  SceneObject* musicContainer = nullptr;  // parent of the music sources; inactive = music off
  SceneObject* soundContainer = nullptr;  // parent of the sound sources; inactive = sound off
  Toggle* musicToggle = nullptr;
  Toggle* soundToggle = nullptr;
  int musicPlaying = 1;  // "musicPlaying": 1 on, 0 off
  int soundPlaying = 1;  // "soundPlaying": 1 on, 0 off

  void created() override;
  void begin() override;

  void MusicControl();
  void SoundControl();

  static void describe(ComponentFields<AudioController>& f);

 private:
  void flip(int& setting, SceneObject* container, const char* key);
};

}  // namespace wr
