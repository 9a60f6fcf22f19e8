#pragma once
// A sound synthesised in code the first time it is played (a run without audio never pays for
// it): "countdown_beep", "start", "siren", "engine",
// "skid", "delivery_chime", "water", "menu_music",
// "town_ambience". Scene fields name clips by these names.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/field_codec.h"

namespace wr {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate)
      : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {
    std::call_once(made_, [] {});
  }
  // A clip whose samples `make` writes when they are first asked for.
  AudioClip(std::string name, int sampleRate, std::function<std::vector<float>()> make)
      : name_(std::move(name)), make_(std::move(make)), sampleRate_(sampleRate) {}
  const std::string& name() const { return name_; }
  // Mono, -1..1; synthesised on the first call (safe from any thread).
  const std::vector<float>& samples() const {
    std::call_once(made_, [this] {
      if (make_) samples_ = make_();
      make_ = nullptr;
    });
    return samples_;
  }
  bool synthesised() const { return !make_; }
  int sampleRate() const { return sampleRate_; }
  float seconds() const { return sampleRate_ ? float(samples().size()) / sampleRate_ : 0; }
  // The built-in clip of that name, or null.
  static const AudioClip* named(const std::string& name);

 private:
  std::string name_;
  mutable std::function<std::vector<float>()> make_;
  mutable std::vector<float> samples_;
  mutable std::once_flag made_;
  int sampleRate_;
};

template <> struct FieldCodec<const AudioClip*> {
  static void read(const nlohmann::json& j, const AudioClip*& v, LoadContext& ctx);
  static nlohmann::json write(const AudioClip* const& v) { return v ? nlohmann::json(v->name()) : nlohmann::json(nullptr); }
};

}  // namespace wr
