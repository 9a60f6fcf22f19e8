#include "platform/audio/audio_clip.h"

#include <map>
#include <memory>

#include "platform/asset_file.h"
#include "platform/audio/sound_file.h"

namespace wr {

namespace {

// The sounds of tools/sound_tool.py's catalogue; a test holds the two lists together.
const std::vector<std::string> kClipNames = {
    "menu_music", "race_music", "win_sting", "lose_sting", "engine_idle", "engine_low", "engine_mid",
    "engine_high", "horn", "crane_motor", "sand_pour", "water", "impact", "ui_click", "countdown_beep",
    "start", "delivery_chime", "siren", "skid", "town_ambience"};

std::mutex assetDirMutex;
std::filesystem::path& namedAssetDir() {
  static std::filesystem::path dir = WR_DEFAULT_ASSET_DIR;
  return dir;
}

// A clip of named() reads its file from the folder set when it was first named, once first played.
class NamedClip {
 public:
  explicit NamedClip(const std::string& name) : name_(name) {}
  const AudioClip* get() {
    std::call_once(made_, [this] {
      std::lock_guard lock(assetDirMutex);
      clip_ = std::make_unique<AudioClip>(name_, namedAssetDir(), "sounds/" + name_ + ".ogg");
    });
    return clip_.get();
  }

 private:
  std::string name_;
  std::once_flag made_;
  std::unique_ptr<AudioClip> clip_;
};

}  // namespace

const std::vector<float>& AudioClip::samples() const {
  std::call_once(loaded_, [this] {
    std::string bytes, error;
    SoundFile sound;
    if (!readAssetFile(assetDir_, assetDir_, file_, bytes, error) || !SoundFile::decode(bytes, sound, error)) {
      problem_ = file_ + ": " + error;
    } else {
      samples_ = std::move(sound.samples);
      sampleRate_ = sound.sampleRate;
    }
    loadedFlag_.store(true, std::memory_order_release);
  });
  return samples_;
}

const std::vector<std::string>& AudioClip::names() { return kClipNames; }

void AudioClip::setAssetDir(const std::filesystem::path& dir) {
  std::lock_guard lock(assetDirMutex);
  namedAssetDir() = dir;
}

const AudioClip* AudioClip::named(const std::string& name) {
  // Made on first use (thread-safe statics); the clips then live for the whole run, so voices of
  // the mixer may point at them from the audio thread. Naming one reads nothing.
  static const auto clips = [] {
    std::map<std::string, std::unique_ptr<NamedClip>, std::less<>> m;
    for (const std::string& n : kClipNames) m.emplace(n, std::make_unique<NamedClip>(n));
    return m;
  }();
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : it->second->get();
}

void FieldCodec<const AudioClip*>::read(const nlohmann::json& j, const AudioClip*& v, LoadContext& ctx) {
  v = nullptr;
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
  if (!j.is_string()) ctx.fail("expected an audio clip name, got " + j.dump());
  v = AudioClip::named(j.get<std::string>());
  if (!v) ctx.fail("unknown audio clip \"" + j.get<std::string>() + "\"");
}

}  // namespace wr
