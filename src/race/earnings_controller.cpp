#include "race/earnings_controller.h"

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"
#include "race/on_screen_display.h"
#include "race/player_wealth.h"
#include "race/race_controller.h"

namespace wr {

void EarningsController::begin() {
  playerWealth = scene().findComponent<PlayerWealth>();
  raceController = scene().findComponent<RaceController>();
  OSD = scene().findComponent<OnScreenDisplay>();
  creditsTotal = playerWealth ? playerWealth->creditsInPossession : engine().prefs().getInt("CreditsTotal", 5000);
}

void EarningsController::TimerBonus() {
  if (!raceController) return;
  // Halves go to the even neighbour: 37.5 s left pays 38 seconds, 36.5 s pays 36.
  bonusCreditsEarned = finishBonus * math::roundHalfToEvenInt(raceController->timeLimit);
}

void EarningsController::WaterRefillBonus() {
  fuelRefillBonus += 20;
  if (OSD && OSD->fuelBonus) OSD->fuelBonus->setText("+ " + std::to_string(fuelRefillBonus));
}

void EarningsController::RaceEarnings() {
  levelCompletedTotal = bonusCreditsEarned + fuelRefillBonus + creditsTotal;
  engine().prefs().setInt("CreditsTotal", levelCompletedTotal);
  if (OSD) OSD->ShowCreditsEarned(creditsTotal, bonusCreditsEarned, fuelRefillBonus, levelCompletedTotal);
}

void EarningsController::describe(ComponentFields<EarningsController>& f) {
  f.field("finishBonus", &EarningsController::finishBonus)
      .inspect("creditsTotal", &EarningsController::creditsTotal)
      .inspect("bonusCreditsEarned", &EarningsController::bonusCreditsEarned)
      .inspect("fuelRefillBonus", &EarningsController::fuelRefillBonus)
      .inspect("levelCompletedTotal", &EarningsController::levelCompletedTotal);
}

}  // namespace wr
