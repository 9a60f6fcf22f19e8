#include "race/earnings_controller.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"
#include "race/on_screen_display.h"
#include "race/player_wealth.h"
#include "race/race_controller.h"

namespace wr {
namespace {
// Looked up by type at the start: the race flow and its tests may run without the display.
constexpr const char* kRace = "the RaceController";
constexpr const char* kDisplay = "the OnScreenDisplay";
constexpr std::int64_t kMostCredits = std::numeric_limits<int>::max();
constexpr std::int64_t kLeastCredits = std::numeric_limits<int>::min();

// Credits live in a 32-bit store value: a sum past its range stays at the largest one instead of
// wrapping into a debt.
int saturate(std::int64_t credits) { return static_cast<int>(std::clamp(credits, kLeastCredits, kMostCredits)); }
}  // namespace

void RaceResults::store(PreferenceStore& prefs) const {
  std::array<PreferenceStore::Entry, 3> entries;
  std::size_t n = 0;
  if (nextLevel) entries[n++] = {"LevelChosen", *nextLevel};
  if (recordKey) entries[n++] = {recordKey, recordTime};
  if (creditsTotal) entries[n++] = {"CreditsTotal", *creditsTotal};
  // The array has room for all three results; n counts those present, so the span leaves out the
  // unset tail.
  if (n > 0) prefs.setAll(std::span<const PreferenceStore::Entry>(entries.data(), n));
}

void EarningsController::begin() {
  playerWealth = scene().findComponent<PlayerWealth>();
  raceController = scene().findComponent<RaceController>();
  OSD = scene().findComponent<OnScreenDisplay>();
  found(raceController, kRace);
  found(OSD, kDisplay);
  creditsTotal = playerWealth ? playerWealth->creditsInPossession : engine().prefs().getInt("CreditsTotal", 5000);
}

void EarningsController::TimerBonus() {
  if (!found(raceController, kRace)) return;
  // Halves go to the even neighbour: 37.5 s left pays 38 seconds, 36.5 s pays 36.
  const float seconds = std::clamp(math::roundHalfToEven(raceController->timeLimit), 0.0f, float(kMostCredits));
  bonusCreditsEarned = saturate(std::int64_t(finishBonus) * std::int64_t(seconds));
}

void EarningsController::WaterRefillBonus() {
  fuelRefillBonus = saturate(std::int64_t(fuelRefillBonus) + 20);
  if (found(OSD, kDisplay)) OSD->fuelBonus->setText("+ " + std::to_string(fuelRefillBonus));
}

void EarningsController::RaceEarnings(RaceResults results) {
  // Earning never lowers the total: only a purchase in the garage does.
  const std::int64_t earned = std::max(0, bonusCreditsEarned) + std::int64_t(std::max(0, fuelRefillBonus));
  levelCompletedTotal = saturate(std::int64_t(creditsTotal) + earned);
  results.creditsTotal = levelCompletedTotal;
  results.store(engine().prefs());
  if (found(OSD, kDisplay))
    OSD->ShowCreditsEarned(creditsTotal, bonusCreditsEarned, fuelRefillBonus, levelCompletedTotal);
}

void EarningsController::describe(ComponentFields<EarningsController>& f) {
  f.field("finishBonus", &EarningsController::finishBonus)
      .inspect("creditsTotal", &EarningsController::creditsTotal)
      .inspect("bonusCreditsEarned", &EarningsController::bonusCreditsEarned)
      .inspect("fuelRefillBonus", &EarningsController::fuelRefillBonus)
      .inspect("levelCompletedTotal", &EarningsController::levelCompletedTotal);
}

}  // namespace wr
