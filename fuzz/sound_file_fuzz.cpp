// Sound files from anywhere: whatever the bytes, decoding never crashes, hangs or runs out of
// memory, and what it accepts is a playable sound (finite samples within full scale at a rate a
// device plays); what it refuses leaves nothing behind and says why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/audio/sound_file.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wr::SoundFile sound;
  std::string error;
  const bool ok = wr::SoundFile::decode(std::string_view(reinterpret_cast<const char*>(data), size), sound, error);
  if (!ok) {
    check(!error.empty() && sound.samples.empty() && sound.sampleRate == 0);
    return 0;
  }
  check(sound.sampleRate >= wr::SoundFile::kMinRate && sound.sampleRate <= wr::SoundFile::kMaxRate);
  check(!sound.samples.empty() && sound.samples.size() <= wr::SoundFile::kMaxSamples);
  for (float v : sound.samples) check(std::isfinite(v) && std::abs(v) <= 1);
  return 0;
}
