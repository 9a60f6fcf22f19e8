/*
 * Switches a siren by volume alone, without starting or stopping the source.
 */
#include "cameras/siren_control.h"

#include "platform/audio/audio_source.h"

namespace wr {

void SirenControl::SirenSoundControl() {
  if (!sirenSound) return;
  // A source that starts at 1 goes to 0, then returns at 0.2.
  sirenSound->setVolume(sirenSound->volume > 0 ? 0.0f : 0.2f);
}

void SirenControl::describe(ComponentFields<SirenControl>& f) {
  f.field("sirenSound", &SirenControl::sirenSound).action("SirenSoundControl", &SirenControl::SirenSoundControl);
}

}  // namespace wr
