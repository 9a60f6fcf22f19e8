#pragma once
// Toggles a siren between silent and volume 0.2; bound to a scene control.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class AudioSource;

class SirenControl : public Component {
 public:
  AudioSource* sirenSound = nullptr;

  void SirenSoundControl();
  static void describe(ComponentFields<SirenControl>& f);
};

}  // namespace wr
