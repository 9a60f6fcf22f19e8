#pragma once
// A sound the mixer plays: mono samples at a rate, either given or read from an Ogg Vorbis file
// of the asset folder the first time they are asked for (a run that plays nothing never pays).
// Scene fields name the game's clips by the names in AudioClip::names(), each the file
// sounds/NAME.ogg that tools/sound_tool.py writes. A file that is missing or does not decode
// gives a clip with no samples, which the mixer plays as silence; problem() says why.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/field_codec.h"

namespace wr {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate)
      : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate), loadedFlag_(true) {
    std::call_once(loaded_, [] {});
  }
  // The file at `relative` below `assetDir`, decoded on first use.
  AudioClip(std::string name, std::filesystem::path assetDir, std::string relative)
      : name_(std::move(name)), assetDir_(std::move(assetDir)), file_(std::move(relative)) {}
  const std::string& name() const { return name_; }
  // Mono, -1..1; the file is read on the first call (safe from any thread, but the main thread
  // makes it: the mixer asks when a voice starts). Empty when the file gives nothing.
  const std::vector<float>& samples() const;
  int sampleRate() const {
    samples();
    return sampleRate_;
  }
  float seconds() const { return sampleRate() ? float(samples().size()) / float(sampleRate_) : 0; }
  // Whether the samples were read (or given), without reading them.
  bool loaded() const { return loadedFlag_.load(std::memory_order_acquire); }
  // Why the file gave no samples ("sounds/horn.ogg: cannot open file"), empty when it did.
  const std::string& problem() const {
    samples();
    return problem_;
  }

  // The game's clip of that name, or null for a name the game has no sound by.
  static const AudioClip* named(const std::string& name);
  // Every name named() knows, in the order of tools/sound_tool.py's catalogue.
  static const std::vector<std::string>& names();
  // The asset folder whose sounds/ the named clips read; set by the engine before a scene plays
  // anything (the source tree's folder until then). A clip already read keeps its samples.
  static void setAssetDir(const std::filesystem::path& dir);

 private:
  std::string name_;
  std::filesystem::path assetDir_;
  std::string file_;
  mutable std::vector<float> samples_;
  mutable int sampleRate_ = 0;
  mutable std::string problem_;
  mutable std::atomic<bool> loadedFlag_ = false;
  mutable std::once_flag loaded_;
};

template <> struct FieldCodec<const AudioClip*> {
  static void read(const nlohmann::json& j, const AudioClip*& v, LoadContext& ctx);
  static nlohmann::json write(const AudioClip* const& v) { return v ? nlohmann::json(v->name()) : nlohmann::json(nullptr); }
};

}  // namespace wr
