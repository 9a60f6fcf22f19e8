#include "platform/audio/audio_clip.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace wr {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

// Deterministic white noise, so that every run sounds (and tests measure) the same.
class Noise {
 public:
  float next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return float((state_ >> 40) & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

int samplesFor(double seconds) { return int(std::lround(seconds * kRate)); }

// Short attack and release so that a one-shot starts and ends without a click.
float envelope(int i, int n, double attack, double release) {
  const double t = double(i) / kRate, end = double(n) / kRate;
  double e = 1;
  if (t < attack) e = t / attack;
  if (end - t < release) e = std::min(e, (end - t) / release);
  return float(e);
}

std::vector<float> beep(double hz, double seconds, float gain) {
  const int n = samplesFor(seconds);
  std::vector<float> s(n);
  for (int i = 0; i < n; ++i) {
    const double ph = kTau * hz * i / kRate;
    s[i] = gain * envelope(i, n, 0.005, 0.04) * float(std::sin(ph) + 0.25 * std::sin(3 * ph));
  }
  return s;
}

// Two tones alternating every half second. Each half holds a whole number of cycles of its tone,
// so the loop point and the tone changes fall on zero crossings.
std::vector<float> siren() {
  const double tones[2] = {960, 770};  // 480 and 385 cycles per half second
  const int half = kRate / 2;
  std::vector<float> s(4 * half);
  for (int i = 0; i < int(s.size()); ++i) {
    const double hz = tones[(i / half) % 2];
    const double ph = kTau * hz * (i % half) / kRate;
    s[i] = 0.5f * float(std::sin(ph) + 0.3 * std::sin(2 * ph));
  }
  return s;
}

// One second of a low engine note; the engine-sound component bends its pitch with the revs.
// 55 Hz and its harmonics repeat exactly within the second, so the loop is seamless.
std::vector<float> engine() {
  const int n = kRate;
  std::vector<float> s(n);
  for (int i = 0; i < n; ++i) {
    const double ph = kTau * 55.0 * i / kRate;
    const double firing = std::sin(ph) + 0.5 * std::sin(2 * ph) + 0.3 * std::sin(3 * ph) + 0.15 * std::sin(5 * ph);
    const double throb = 0.8 + 0.2 * std::sin(kTau * 5.0 * i / kRate);
    s[i] = float(0.35 * throb * firing);
  }
  return s;
}

// Filtered noise; `smoothing` 0..1 darkens it (water hisses lower than a tyre squeals).
std::vector<float> noise(double seconds, float smoothing, float gain, double squealHz) {
  const int n = samplesFor(seconds);
  std::vector<float> s(n);
  Noise rng;
  float low = 0;
  for (int i = 0; i < n; ++i) {
    low += (1 - smoothing) * (rng.next() - low);
    const double squeal = squealHz > 0 ? 0.3 * std::sin(kTau * squealHz * i / kRate) : 0.0;
    s[i] = gain * float(low + squeal);
  }
  // Fade the last few milliseconds into the first sample so that looping does not click.
  const int blend = std::min(n / 2, samplesFor(0.01));
  for (int k = 0; k < blend; ++k) {
    const float t = float(k + 1) / float(blend + 1);
    float& v = s[n - blend + k];
    v = v * (1 - t) + s[0] * t;
  }
  return s;
}

// Three rising notes, each ringing out under the next.
std::vector<float> chime() {
  const double notes[3] = {659.25, 830.61, 987.77};
  const int step = samplesFor(0.15), n = samplesFor(0.9);
  std::vector<float> s(n, 0.0f);
  for (int k = 0; k < 3; ++k)
    for (int i = k * step; i < n; ++i) {
      const double t = double(i - k * step) / kRate;
      const float decay = float(std::exp(-4.0 * t));
      s[i] += 0.3f * decay * envelope(i, n, 0.0, 0.05) * float(std::sin(kTau * notes[k] * t));
    }
  return s;
}

// The main menu's tune: eight bars at 120 beats a minute over I-vi-IV-V in C, a plucked bass on
// each beat and a square-ish lead on the off-beats. Sixteen seconds, the loop point on a bar line.
std::vector<float> menuMusic() {
  const double beat = 0.5;
  const double roots[4] = {130.81, 110.00, 174.61, 196.00};  // C3 A2 F3 G3
  const double lead[32] = {523.25, 659.25, 783.99, 659.25, 440.00, 523.25, 659.25, 523.25,
                           349.23, 440.00, 523.25, 440.00, 392.00, 493.88, 587.33, 493.88,
                           523.25, 659.25, 783.99, 1046.5, 440.00, 523.25, 659.25, 880.00,
                           349.23, 440.00, 523.25, 698.46, 392.00, 493.88, 587.33, 392.00};
  const int perBeat = samplesFor(beat), n = 32 * perBeat;
  std::vector<float> s(n, 0.0f);
  for (int b = 0; b < 32; ++b) {
    const double root = roots[(b / 4) % 4];
    for (int i = 0; i < perBeat; ++i) {
      const double t = double(i) / kRate;
      const float pluck = float(std::exp(-6.0 * t));
      const double bass = std::sin(kTau * root * t) + 0.3 * std::sin(kTau * 2 * root * t);
      const double half = t - beat / 2;
      double tone = 0;
      if (half >= 0) {
        const double ph = kTau * lead[b] * half;
        tone = std::exp(-5.0 * half) * (std::sin(ph) + 0.33 * std::sin(3 * ph) + 0.2 * std::sin(5 * ph));
      }
      s[b * perBeat + i] = envelope(i, perBeat, 0.003, 0.01) * float(0.28 * pluck * bass + 0.16 * tone);
    }
  }
  return s;
}

// A quiet street: a low rumble of distant traffic under a bird now and then.
std::vector<float> townAmbience() {
  std::vector<float> s = noise(6.0, 0.97f, 1.2f, 0);
  const double chirps[4] = {0.7, 1.1, 3.4, 4.9};
  for (double at : chirps) {
    const int start = samplesFor(at), len = samplesFor(0.12);
    for (int i = 0; i < len && start + i < int(s.size()); ++i) {
      const double t = double(i) / kRate;
      const double hz = 3200 + 1800 * std::sin(kTau * 9 * t);
      s[start + i] += 0.12f * envelope(i, len, 0.01, 0.05) * float(std::sin(kTau * hz * t));
    }
  }
  return s;
}

// A hard knock: a low thud that dies in a quarter second under a short crunch of noise.
std::vector<float> impact() {
  const int n = samplesFor(0.35);
  std::vector<float> s = noise(0.35, 0.6f, 0.5f, 0);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double thud = std::sin(kTau * (55 + 60 * std::exp(-20.0 * t)) * t) * std::exp(-12.0 * t);
    s[i] = envelope(i, n, 0.001, 0.05) * float(0.7 * thud + s[i] * std::exp(-25.0 * t));
  }
  return s;
}

std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> buildClips() {
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
  auto add = [&](const char* name, std::function<std::vector<float>()> make) {
    clips.emplace(name, std::make_unique<AudioClip>(name, kRate, std::move(make)));
  };
  add("countdown_beep", [] { return beep(880, 0.2, 0.6f); });
  add("start", [] { return beep(1320, 0.6, 0.7f); });
  add("siren", siren);
  add("engine", engine);
  add("skid", [] { return noise(1.0, 0.3f, 0.4f, 1800); });
  add("delivery_chime", chime);
  add("impact", impact);
  add("water", [] { return noise(1.0, 0.85f, 0.8f, 0); });
  add("menu_music", menuMusic);
  add("town_ambience", townAmbience);
  return clips;
}

}  // namespace

const AudioClip* AudioClip::named(const std::string& name) {
  // Named once on first use (thread-safe static), their sounds made when first played; the
  // clips then live for the whole run, so voices of the mixer may point at them from the audio
  // thread.
  static const auto clips = buildClips();
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : it->second.get();
}

void FieldCodec<const AudioClip*>::read(const nlohmann::json& j, const AudioClip*& v, LoadContext& ctx) {
  v = nullptr;
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
  if (!j.is_string()) ctx.fail("expected an audio clip name, got " + j.dump());
  v = AudioClip::named(j.get<std::string>());
  if (!v) ctx.fail("unknown audio clip \"" + j.get<std::string>() + "\"");
}

}  // namespace wr
