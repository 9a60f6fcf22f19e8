/*
 * Enters AudioSource in the global registry under its name; a repeat call changes nothing.
 */
#include "platform/audio/audio_source.h"
#include "platform/component_registry.h"
#include "platform/platform_components.h"

namespace wr {

void registerAudioComponents() { ComponentRegistry::global().add<AudioSource>("AudioSource"); }

}  // namespace wr
