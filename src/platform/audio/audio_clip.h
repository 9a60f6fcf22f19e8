#pragma once
// A sound, synthesised in code at start-up: "countdown_beep", "start", "siren", "engine",
// "skid", "delivery_chime", "water", "menu_music",
// "town_ambience". Scene fields name clips by these names.
#include <string>
#include <vector>

#include "platform/field_codec.h"

namespace wr {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate)
      : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {}
  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }  // mono, -1..1
  int sampleRate() const { return sampleRate_; }
  float seconds() const { return sampleRate_ ? float(samples_.size()) / sampleRate_ : 0; }
  // The built-in clip of that name, or null.
  static const AudioClip* named(const std::string& name);

 private:
  std::string name_;
  std::vector<float> samples_;
  int sampleRate_;
};

template <> struct FieldCodec<const AudioClip*> {
  static void read(const nlohmann::json& j, const AudioClip*& v, LoadContext& ctx);
  static nlohmann::json write(const AudioClip* const& v) { return v ? nlohmann::json(v->name()) : nlohmann::json(nullptr); }
};

}  // namespace wr
