#include "frontend/audio_controller.h"

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene_object.h"
#include "platform/ui/toggle.h"

namespace wr {

void AudioController::created() {
  musicPlaying = engine().prefs().getInt("musicPlaying", musicPlaying);
  soundPlaying = engine().prefs().getInt("soundPlaying", soundPlaying);
}

void AudioController::begin() {
  // A value other than 0 leaves the scene's set-up (both on) as it is.
  if (musicPlaying == 0) {
    if (optionalRef(musicContainer, "musicContainer")) musicContainer->setActive(false);
    musicToggle->setIsOn(false);
  }
  if (soundPlaying == 0) {
    if (optionalRef(soundContainer, "soundContainer")) soundContainer->setActive(false);
    soundToggle->setIsOn(false);
  }
}

namespace {
// A source plays on awake only at its first begin; switched back on, the container's music and
// ambience must start again rather than stay silent.
void switchOn(SceneObject& container) {
  container.setActive(true);
  for (AudioSource* source : container.getComponentsInChildren<AudioSource>())
    if (source->playOnAwake && !source->isPlaying()) source->play();
}
}  // namespace

void AudioController::flip(int& setting, SceneObject* container, const char* key) {
  const bool present = optionalRef(container, container == musicContainer ? "musicContainer" : "soundContainer");
  if (setting == 0) {
    setting = 1;
    if (present) switchOn(*container);
  } else if (setting == 1) {
    setting = 0;
    if (present) container->setActive(false);
  }
  engine().prefs().setInt(key, setting);
}

void AudioController::MusicControl() { flip(musicPlaying, musicContainer, "musicPlaying"); }
void AudioController::SoundControl() { flip(soundPlaying, soundContainer, "soundPlaying"); }

void AudioController::describe(ComponentFields<AudioController>& f) {
  using A = AudioController;
  f.field("musicContainer", &A::musicContainer)
      .field("soundContainer", &A::soundContainer)
      .required("musicToggle", &A::musicToggle)
      .required("soundToggle", &A::soundToggle)
      .inspect("musicPlaying", &A::musicPlaying)
      .inspect("soundPlaying", &A::soundPlaying)
      .action("MusicControl", &A::MusicControl)
      .action("SoundControl", &A::SoundControl);
}

}  // namespace wr
