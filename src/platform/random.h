#pragma once
// The game's one source of random numbers. Seeded once per run, so a replay with the same seed
// draws the same numbers.
#include <cstdint>
#include <random>

namespace wr {

class Random {
 public:
  explicit Random(std::uint64_t seed = 5489u) : engine_(seed) {}
  void seed(std::uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace wr
