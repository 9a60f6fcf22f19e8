#pragma once
// A sound file of the game's (Ogg Vorbis), decoded whole into the mono floats the mixer plays.
// The bytes come from the asset folder, which a player or a broken copy can change, so they are
// treated as outside input: a file whose Ogg pages do not all check out is refused before the
// decoder sees it, and what decodes is bounded (kMaxSamples, rates a device can play, at most
// kMaxChannels); anything else is refused with a reason, never a crash.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wr {

class SoundFile {
 public:
  static constexpr std::size_t kMaxSamples = 48000 * 300;  // five minutes at 48 kHz, 55 MB of floats
  static constexpr int kMaxChannels = 8;
  static constexpr int kMinRate = 8000;
  static constexpr int kMaxRate = 96000;

  // Decodes Ogg Vorbis bytes, channels averaged into one; false with `error` saying why ("not an
  // Ogg Vorbis stream", "more than 14400000 samples", ...) and `samples` empty.
  static bool decode(std::string_view bytes, SoundFile& out, std::string& error);

  std::vector<float> samples;  // mono, -1..1
  int sampleRate = 0;          // samples a second
};

}  // namespace wr
