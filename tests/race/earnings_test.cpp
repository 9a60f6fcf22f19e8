// Credits for the time left and the refuelling, stored at the end of every race.
#include <limits>

#include "e2e/race_flow_fixture.h"
#include "race/player_wealth.h"

namespace wr::test {
namespace {

// Drives the end-of-race payout on a loaded race and checks the bonus, the stored total and the
// texts on the HUD. The payout tests set the time left by hand and call TimerBonus and
// WaterRefillBonus directly; where the total matters, RaceEarnings follows and adds both to the
// credits held at the start. The last test leaves the race out and reads the store through a
// PlayerWealth in a bare scene.
class EarningsTest : public RaceFlowFixture {
 protected:
  PlayerWealth& emptyWealth() {
    // The engine takes ownership of the new scene, so treat a reference from an earlier call as
    // gone.
    engine().setActiveScene(std::make_unique<Scene>(engine(), "Garage", 0));
    return scene().createObject("Wealth").addComponent<PlayerWealth>();
  }
};

TEST_F(EarningsTest, TheRaceBonusPaysWholeSecondsWithHalvesToEven) {
  startRace(1);
  frames(1);
  struct Case {
    float left;
    int bonus;
  } cases[] = {{37.5f, 3800}, {36.5f, 3600}, {37.4f, 3700}, {0.4f, 0}};
  for (auto c : cases) {
    race().timeLimit = c.left;
    // A second pays 100 credits: 37.5 rounds to 38 and gives 3800, 36.5 rounds to 36 and gives
    // 3600. The bonus is set anew on each call; if it added up, the second row would read 7400.
    earnings().TimerBonus();
    EXPECT_EQ(earnings().bonusCreditsEarned, c.bonus) << c.left;
  }
}

TEST_F(EarningsTest, TheSummaryAddsBothBonusesToTheCreditsAtTheStart) {
  startRace(1);  // an empty store: 5000 credits
  frames(1);
  EXPECT_EQ(earnings().creditsTotal, 5000);
  race().timeLimit = 37.4f;
  earnings().TimerBonus();
  earnings().WaterRefillBonus();
  EXPECT_EQ(text("HUD/MiniGameControl/FuelBonus"), "+ 20");
  earnings().WaterRefillBonus();
  EXPECT_EQ(text("HUD/MiniGameControl/FuelBonus"), "+ 40");
  // Eight more make ten refuels at 20 credits, so 5000 + 3700 + 200 gives 8900.
  for (int i = 0; i < 8; ++i) earnings().WaterRefillBonus();
  earnings().RaceEarnings();
  EXPECT_EQ(prefs().getInt("CreditsTotal", 0), 8900);
  EXPECT_EQ(text("HUD/EndPanel/CurrentCreditsText"), "5000 cr");
  EXPECT_EQ(text("HUD/EndPanel/RaceBonusText"), "3700 cr");
  EXPECT_EQ(text("HUD/EndPanel/FuelBonusText"), "200 cr");
  EXPECT_EQ(text("HUD/EndPanel/NewCreditsText"), "8900 cr");
}

TEST_F(EarningsTest, EarningNearTheLargestStoredTotalSaturatesInsteadOfWrapping) {
  constexpr int kMost = std::numeric_limits<int>::max();
  struct Case {
    int before;
    float secondsLeft;
    int refuels;
    int stored;
  } cases[] = {
      {2147482000, 37.4f, 10, kMost},  // a won race that used to store -2147482096
      {kMost, 90, 1, kMost},           // already at the top: stays there
      {kMost - 20, 0, 1, kMost},       // exactly reaching the top
      {2147482000, 0, 0, 2147482000},  // a lost race stores what it started with
  };
  for (const Case& c : cases) {
    // Must come before startRace, since the race takes its opening credits from the store.
    prefs().setInt("CreditsTotal", c.before);
    startRace(1);
    frames(1);
    race().timeLimit = c.secondsLeft;
    earnings().TimerBonus();
    for (int i = 0; i < c.refuels; ++i) earnings().WaterRefillBonus();
    // First row: 2147482000 + 3700 + 200 is 2147485900, which is 2253 past the largest int, so the
    // total stops at 2147483647.
    earnings().RaceEarnings();
    EXPECT_EQ(prefs().getInt("CreditsTotal", 0), c.stored) << c.before;
    EXPECT_EQ(text("HUD/EndPanel/NewCreditsText"), std::to_string(c.stored) + " cr") << c.before;
  }
}

TEST_F(EarningsTest, AnAbsurdTimeLeftPaysTheLargestBonusNotANegativeOne) {
  startRace(1);
  frames(1);
  // This exceeds an int even before the factor of 100, and converting such a float to int is
  // undefined in C++, so the limit has to apply before the conversion.
  race().timeLimit = 3.0e9f;
  earnings().TimerBonus();
  EXPECT_EQ(earnings().bonusCreditsEarned, std::numeric_limits<int>::max());
  earnings().RaceEarnings();
  EXPECT_EQ(prefs().getInt("CreditsTotal", 0), std::numeric_limits<int>::max());
}

TEST_F(EarningsTest, PlayerWealthReadsTheStoreWithItsDefaults) {
  {
    auto& w = emptyWealth();
    EXPECT_EQ(w.creditsInPossession, 5000);
    EXPECT_EQ(w.carsInPossession, 1);
    EXPECT_EQ(w.currentActiveCar, 1);
  }
  prefs().setInt("CreditsTotal", 12345);
  prefs().setInt("CarsInPossession", 3);
  auto& w = emptyWealth();
  EXPECT_EQ(w.creditsInPossession, 12345);
  EXPECT_EQ(w.carsInPossession, 3);
}

}  // namespace
}  // namespace wr::test
