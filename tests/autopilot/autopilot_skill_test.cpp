// The novice plays the race late and roughly, yet as a function of the run's seed.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "support/autopilot_race.h"

namespace wr::test {
namespace {

AutopilotSettings novice() {
  AutopilotSettings s;
  s.skill = AutopilotSettings::Skill::Novice;
  return s;
}

// Real seconds from the race's start until the throttle first goes down.
double throttleAfterStart(AutopilotRace& race) {
  double started = -1;
  while (race.engine().time().realTime < 60) {
    race.frame();
    const double now = race.engine().time().realTime;
    if (started < 0 && race.race() && race.race()->startClock) started = now;
    if (started >= 0 && race.engine().input().axis("Vertical") > 0) return now - started;
  }
  return -1;
}

TEST(AutopilotSkill, TheNoviceStepsOnTheThrottleAReactionTimeAfterTheExpert) {
  AutopilotRace expert(1, 0), late(1, 0, novice());
  ASSERT_TRUE(expert.started() && late.started()) << expert.error() << late.error();
  const double sure = throttleAfterStart(expert), slow = throttleAfterStart(late);
  ASSERT_GE(sure, 0);
  ASSERT_GE(slow, 0);
  EXPECT_NEAR(slow - sure, 0.3, 1.5 * AutopilotRace::kFrameSeconds);
}

struct Outcome {
  bool won = false;
  float left = 0;
  double at = 0;
};
Outcome play(std::uint64_t seed) {
  AutopilotRace race(2, 1, novice(), seed);
  EXPECT_TRUE(race.started()) << race.error();
  Outcome out;
  while (race.engine().time().realTime < 200 && !(race.race() && race.race()->raceCompleted)) race.frame();
  if (RaceController* r = race.race()) {
    out.won = r->raceWon;
    out.left = r->timeLimit;
  }
  out.at = race.engine().time().realTime;
  return out;
}

TEST(AutopilotSkill, TheNovicesRoughnessComesFromTheSeed) {
  const Outcome first = play(1), again = play(1), other = play(2);
  EXPECT_EQ(first.left, again.left);
  EXPECT_EQ(first.at, again.at);
  EXPECT_NE(first.at, other.at);
}

}  // namespace
}  // namespace wr::test
