#include "platform/audio/sdl_audio_output.h"

#include <SDL.h>

#include "platform/audio/audio_mixer.h"

namespace wr {

SdlAudioOutput::SdlAudioOutput(AudioMixer& mixer) : mixer_(mixer) {}
SdlAudioOutput::SdlAudioOutput() : mixer_(AudioMixer::global()) {}
SdlAudioOutput::~SdlAudioOutput() { close(); }

void SdlAudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  out->mixer_.mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)), out->sampleRate_);
}

bool SdlAudioOutput::open(int sampleRate, int bufferFrames) {
  if (device_) return true;
  error_.clear();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = std::string("no audio: ") + SDL_GetError();
      return false;
    }
    ownsSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate > 0 ? sampleRate : 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = Uint16(bufferFrames > 0 && bufferFrames <= 8192 ? bufferFrames : 1024);
  want.callback = &SdlAudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ from what we ask for: SDL converts format and channels for us, so
  // the mixer always writes interleaved stereo floats.
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (dev == 0) {
    error_ = std::string("no audio device: ") + SDL_GetError();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    return false;
  }
  sampleRate_ = have.freq;
  device_ = dev;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish, then no more calls
    device_ = 0;
  }
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsSubsystem_ = false;
}

void SdlAudioOutput::setPaused(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace wr
