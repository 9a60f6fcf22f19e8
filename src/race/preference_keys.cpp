#include "race/preference_keys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace wr {

std::optional<PreferenceKind> preferenceKindOf(std::string_view key) {
  using K = PreferenceKind;
  static constexpr std::array<std::pair<std::string_view, K>, 21> kKeys{{
      {"LevelChosen", K::Int},
      {"ActiveCar", K::Int},
      {"Level1", K::Float},
      {"Level2", K::Float},
      {"Level3", K::Float},
      {"Level4", K::Float},
      {"CreditsTotal", K::Int},
      {"CarsInPossession", K::Int},
      {"CurrentCar", K::Int},
      {"QualitySettings", K::Int},
      {"ControlsSelected", K::Int},
      {"SoundStatus", K::Int},
      {"musicPlaying", K::Int},
      {"soundPlaying", K::Int},
      {"DifficultyIncrease", K::Float},
      {"GoogleAdsID", K::Text},
      {"GoogleInterstitial1", K::Text},
      {"GoogleInterstitial2", K::Text},
      {"FacebookAdsID", K::Text},
      {"FacebookInterstitial1", K::Text},
      {"FacebookInterstitial2", K::Text},
  }};
  // "OwnedCarNumber" followed by the vehicle number in decimal digits, with no separator.
  constexpr std::string_view owned = "OwnedCarNumber";
  if (key.size() > owned.size() && key.starts_with(owned) &&
      std::all_of(key.begin() + static_cast<std::ptrdiff_t>(owned.size()), key.end(),
                  [](char c) { return c >= '0' && c <= '9'; }))
    return K::Int;
  const auto it = std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& k) { return k.first == key; });
  if (it == kKeys.end()) return std::nullopt;
  return it->second;
}

}  // namespace wr
