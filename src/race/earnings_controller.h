#pragma once
// Pays the race: credits for the time left at the third delivery, credits for each refuelling
// action, and the new total stored at the end of every race, won or lost.
#include <optional>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class PreferenceStore;
class PlayerWealth;
class OnScreenDisplay;
class RaceController;

// What the end of a race stores. It reaches the store in one commit: a phone that dies in the
// middle of the end of a race must not advance the level and lose the payout.
struct RaceResults {
  std::optional<int> nextLevel;     // "LevelChosen" after a won race below the last level
  const char* recordKey = nullptr;  // the level's best-time key, after a record
  float recordTime = 0;             // race clock seconds
  std::optional<int> creditsTotal;  // the new total, from the earnings step
  void store(PreferenceStore& prefs) const;
};

class EarningsController : public Component {
 public:
  PlayerWealth* playerWealth = nullptr;  // found at begin
  OnScreenDisplay* OSD = nullptr;        // found at begin
  RaceController* raceController = nullptr;  // found at begin
  int creditsTotal = 0;        // credits before this race, from the scene's PlayerWealth
  int bonusCreditsEarned = 0;  // race bonus: finishBonus per whole second left
  int fuelRefillBonus = 0;     // 20 per refuelling action
  int finishBonus = 100;       // credits per second left; the end of a lost race sets it to 0

  void begin() override;
  // Once, when the mini-game starts: reads the race controller's timeLimit (the time left at
  // the third delivery) before it is replaced by the mini-game's duration.
  void TimerBonus();
  // One refuelling action that added fuel.
  void WaterRefillBonus();
  // Last step of the end of every race: stores the new total, with the race's other results in
  // the same commit, and shows the summary.
  void RaceEarnings(RaceResults results = {});

  int levelCompleted() const { return levelCompletedTotal; }
  static void describe(ComponentFields<EarningsController>& f);

 private:
  int levelCompletedTotal = 0;  // credits after this race
};

}  // namespace wr
