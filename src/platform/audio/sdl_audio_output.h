#pragma once
// The desktop's sound: the default SDL audio device, filled by AudioMixer::global() from SDL's
// audio thread. Where no device exists (SDL_AUDIODRIVER=dummy, a server without sound, a driver
// that fails) open() returns false at once and the game runs on in silence.
#include <cstdint>
#include <string>

namespace wr {

class AudioMixer;

class SdlAudioOutput {
 public:
  explicit SdlAudioOutput(AudioMixer& mixer);
  SdlAudioOutput();  // the global mixer
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
  ~SdlAudioOutput();

  // Starts the audio subsystem if needed and opens the default device; true when sound plays.
  bool open(int sampleRate = 44100, int bufferFrames = 1024);
  void close();
  bool isOpen() const { return device_ != 0; }
  // Silences the device's output without closing it (the window minimised).
  void setPaused(bool paused);
  int sampleRate() const { return sampleRate_; }
  // Why the last open() failed, for the log.
  const std::string& error() const { return error_; }

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);
  AudioMixer& mixer_;
  std::uint32_t device_ = 0;
  int sampleRate_ = 0;
  bool ownsSubsystem_ = false;
  std::string error_;
};

}  // namespace wr
