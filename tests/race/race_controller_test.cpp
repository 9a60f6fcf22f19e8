// The race controller on a small race scene: set-up by level and vehicle, the countdown and its
// camera switch, the real-time clock and time limit, sand loads, the mission operations and the
// end of the race with its stored progress.
#include <cmath>

#include <gtest/gtest.h>

#include "cameras/look_at_target.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/button.h"
#include "race/finish_trigger.h"
#include "race/mission_settings.h"
#include "race_fixture.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

using test::RaceFixture;

TEST(RaceController, SetsTheSceneUpForTheStoredLevel) {
  struct Case {
    int stored;
    int level;
    Vec3 miniGameSpot;
    float best;
    float timeLimit;
  } cases[] = {
      {1, 1, {1, 0, 2}, 11, 90},  {2, 2, {20, 0, 0}, 22, 80}, {3, 3, {30, 0, 0}, 33, 70},
      {4, 4, {1, 0, 2}, 44, 60},  // level 4 plays its mini-game at the level-1 marker
      // No level chosen yet (a fresh store) or a stray value: level 1.
      {0, 1, {1, 0, 2}, 11, 90},  {-2, 1, {1, 0, 2}, 11, 90}, {5, 1, {1, 0, 2}, 11, 90},
  };
  for (const Case& c : cases) {
    RaceFixture r;
    r.prefs().setInt("LevelChosen", c.stored);
    for (int i = 1; i <= 4; ++i) r.prefs().setFloat("Level" + std::to_string(i), 11.0f * i);
    RaceController& race = r.start();
    EXPECT_EQ(race.currentLevel, c.level) << c.stored;
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(r.active("Mission" + std::to_string(i)), i == c.level) << c.stored << " mission " << i;
    EXPECT_EQ(race.miniGamePosition(), c.miniGameSpot) << c.stored;
    EXPECT_FLOAT_EQ(race.bestRaceTime, c.best) << c.stored;
    EXPECT_FLOAT_EQ(race.timeLimit, c.timeLimit) << c.stored;
    ASSERT_NE(race.mission(), nullptr);
    EXPECT_EQ(race.mission()->object().name(), "Mission" + std::to_string(c.level));
    // The first zone of the level's own mission is the one to reach; the second waits.
    ASSERT_NE(race.zone(0), nullptr);
    EXPECT_EQ(race.zone(0)->object().path(), "Mission" + std::to_string(c.level) + "/FinishTrigger");
    EXPECT_FALSE(race.zone(1)->object().activeSelf());
    EXPECT_FALSE(r.byPath("NextRaceButton")->getComponent<Button>()->interactable);
  }
}

TEST(RaceController, CreatesTheStoredVehicleAtTheStartOrTheFirstOneForAStrayIndex) {
  struct Case {
    int stored;
    const char* vehicle;
  } cases[] = {{0, "TestCarA"}, {1, "TestCarB"}, {2, "TestCarA"}, {-1, "TestCarA"}, {1000, "TestCarA"}};
  for (const Case& c : cases) {
    RaceFixture r;
    r.prefs().setInt("ActiveCar", c.stored);
    RaceController& race = r.start();
    ASSERT_NE(race.playerCar(), nullptr) << c.stored;
    EXPECT_EQ(race.playerCar()->name(), c.vehicle) << c.stored;
    EXPECT_EQ(race.playerCar()->transform().position(), Vec3(1, 0, 2));
    EXPECT_NEAR(race.playerCar()->transform().eulerAngles().y, 90, 1e-3);
    ASSERT_EQ(race.car(), race.playerCar()->getComponent<CarController>());
    EXPECT_FALSE(race.car()->controlsEnabled);
  }
}

TEST(RaceController, FormatsTimesAsTwoDigitMinutesSecondsAndHundredths) {
  struct Case {
    float t;
    const char *m, *s, *h;
  } cases[] = {{0, "00", "00", "00"}, {7.25f, "00", "07", "25"}, {65.5f, "01", "05", "50"},
               {599.99f, "09", "59", "99"}, {7500, "125", "00", "00"}};
  for (const Case& c : cases) {
    std::string m, s, h;
    RaceController::formatTime(c.t, m, s, h);
    EXPECT_EQ(m, c.m) << c.t;
    EXPECT_EQ(s, c.s) << c.t;
    EXPECT_EQ(h, c.h) << c.t;
  }
}

TEST(RaceController, TheMainCameraTakesOverAtEightSecondsAndTheVehicleIsFreedAfterZero) {
  RaceFixture r;
  RaceController& race = r.start();
  r.fx.frames(1);
  EXPECT_TRUE(r.active("MissionHighlightCamera"));
  EXPECT_FALSE(r.active("MainCamera"));
  EXPECT_FALSE(r.active("MiniGameCamera"));

  r.runUntil([&] { return r.active("MainCamera"); }, 30);
  EXPECT_LE(race.startRaceCountDown, 8);
  EXPECT_GT(race.startRaceCountDown, 8 - 0.05f);
  EXPECT_FALSE(r.active("MissionHighlightCamera"));
  EXPECT_FALSE(race.car()->controlsEnabled);

  const double freed = r.runUntil([&] { return race.car()->controlsEnabled; }, 30);
  // 16 seconds of game time at a scale of 1.2.
  EXPECT_NEAR(freed, 16 / 1.2, 0.05);
  EXPECT_TRUE(race.startClock);
  EXPECT_FLOAT_EQ(race.startRaceCountDown, 0);
  EXPECT_FLOAT_EQ(r.engine().time().timeScale, 1.2f);
}

TEST(RaceController, BelowZeroTheCountdownAlternatesAndKeepsHandingTheControlsBack) {
  RaceFixture r;
  RaceController& race = r.start(0.1f);
  r.runUntil([&] { return race.startClock; }, 5);
  int zeros = 0, belows = 0;
  for (int i = 0; i < 40; ++i) {
    race.car()->controlsEnabled = false;  // as a pause would
    r.byPath("MainCamera")->setActive(false);
    r.engine().frame(0.02 / 1.2);  // one physics step
    if (race.startRaceCountDown == 0) {
      ++zeros;
      EXPECT_TRUE(race.car()->controlsEnabled);
    } else {
      ++belows;
      EXPECT_LT(race.startRaceCountDown, 0);
      EXPECT_TRUE(r.active("MainCamera"));
    }
  }
  EXPECT_EQ(zeros, 20);
  EXPECT_EQ(belows, 20);
}

TEST(RaceController, TheTimeLimitEndsTheRaceAfterItsRealSecondsWithPausesNotCounted) {
  RaceFixture r;
  RaceController& race = r.start();
  const double started = r.runUntil([&] { return race.startClock; }, 30);
  r.fx.runReal(30);
  EXPECT_NEAR(race.raceTime, 30, 0.05);
  r.engine().setTimeScale(0);  // paused: no physics step, no clock
  r.fx.runReal(10);
  EXPECT_NEAR(race.raceTime, 30, 0.05);
  r.engine().setTimeScale(1.2f);
  const double lost = r.runUntil([&] { return race.raceCompleted; }, 120);
  EXPECT_NEAR(lost - started, 90 + 10, 0.1);
  EXPECT_FALSE(race.raceWon);
  EXPECT_FALSE(race.startClock);
  EXPECT_FLOAT_EQ(race.raceTime, 0);
  EXPECT_LE(race.timeLimit, 0);
  // The end of the race follows one real second later, slowing the world behind the panel.
  r.fx.runReal(1.1);
  EXPECT_FLOAT_EQ(r.engine().time().timeScale, 0.02f);
  EXPECT_EQ(r.prefs().getInt("LevelChosen", 0), 0);
}

TEST(RaceController, TheLossComesTheTickAfterTheLimitReachesZero) {
  RaceFixture r;
  RaceController& race = r.start(0.1f);
  r.runUntil([&] { return race.startClock; }, 5);
  race.timeLimit = 0.001f;
  r.engine().frame(0.02 / 1.2);
  EXPECT_LE(race.timeLimit, 0);
  EXPECT_FALSE(race.raceCompleted);
  r.engine().frame(0.02 / 1.2);
  EXPECT_TRUE(race.raceCompleted);
}

TEST(RaceController, OnlyTheThirdLoadWinsEvenWithTheLimitNearlySpent) {
  RaceFixture r;
  RaceController& race = r.start(0.1f);
  r.runUntil([&] { return race.startClock; }, 5);
  for (int load = 1; load <= 2; ++load) {
    race.sandDelivered = true;
    r.engine().frame(0.02 / 1.2);
    EXPECT_EQ(race.sandLoads, load);
    EXPECT_FALSE(race.sandDelivered);
    EXPECT_FALSE(race.raceCompleted);
  }
  race.timeLimit = 0.01f;
  race.sandDelivered = true;
  r.engine().frame(0.02 / 1.2);
  EXPECT_TRUE(race.raceCompleted);
  EXPECT_TRUE(race.raceWon);
  const float wonAt = race.raceTime;
  r.fx.runReal(2);
  EXPECT_FLOAT_EQ(race.raceTime, wonAt);  // the clock keeps the time of the win
  EXPECT_TRUE(race.raceWon);
  race.sandDelivered = true;  // a late delivery is not counted
  r.fx.runReal(0.1);
  EXPECT_EQ(race.sandLoads, 3);
}

TEST(RaceController, TheZonesStopTheVehicleAndTheCraneStepsReleaseIt) {
  RaceFixture r;
  RaceController& race = r.start(0.1f);
  r.runUntil([&] { return race.startClock; }, 5);
  auto* body = race.playerCar()->getComponent<RigidBody>();
  body->setVelocity({0, 0, 5});

  race.ContinueMissionActivation();
  EXPECT_EQ(race.missionPart, 1);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_EQ(body->velocity(), Vec3(0));
  EXPECT_TRUE(race.car()->controlsEnabled);  // the controls stay as they are

  auto* marker = r.scene().findComponent<LookAtTarget>();
  race.startSequence(race.ContinueMissionAnimation());
  EXPECT_FALSE(race.zone(0)->object().activeSelf());
  EXPECT_TRUE(race.zone(1)->object().activeSelf());
  EXPECT_EQ(marker->target, &race.zone(1)->object());
  race.car()->controlsEnabled = false;
  r.engine().setTimeScale(0);  // the wait is in real time
  r.fx.runReal(0.12);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(race.car()->controlsEnabled);

  race.ContinueMissionActivation2();
  EXPECT_EQ(race.missionPart, 2);
  race.startSequence(race.ContinueMissionAnimation2());
  EXPECT_TRUE(race.zone(0)->object().activeSelf());
  EXPECT_FALSE(race.zone(1)->object().activeSelf());
  EXPECT_EQ(marker->target, &race.zone(0)->object());
}

// Plays a won race of `level` quickly: short countdown, three loads, the transition, the
// mini-game of 5 seconds of game time and the end.
void winRace(RaceFixture& r, int level) {
  r.prefs().setInt("LevelChosen", level);
  RaceController& race = r.start(0.1f);
  r.runUntil([&] { return race.startClock; }, 5);
  r.fx.runReal(3);
  for (int i = 0; i < 3; ++i) {
    race.sandDelivered = true;
    r.engine().frame(0.02 / 1.2);
  }
  ASSERT_TRUE(race.raceWon);
  r.fx.runReal(6.1);
  ASSERT_FLOAT_EQ(r.engine().time().timeScale, 0);  // waiting for the player to continue
  race.MiniGameMission();
  const double miniGameStart = r.realTime();
  r.runUntil([&] { return r.engine().time().timeScale < 0.05f; }, 10);
  // 5 seconds of game time at scale 1, then the one real second of the end sequence.
  EXPECT_NEAR(r.realTime() - miniGameStart, 6, 0.05);
}

TEST(RaceController, AWinStoresTheNextLevelAndARecordTime) {
  struct Case {
    int level;
    float storedBest;
    int nextLevel;
    bool record;
  } cases[] = {
      {1, 0, 2, true},       // the first win of a level is always a record
      {2, 1.0f, 3, true},    // a stored time of 1 s or less is no record
      {3, 999, 4, true},
      {3, 2.0f, 4, false},   // a slower win keeps the stored time
      {4, 0, 4, true},       // after the last level the choice stays
  };
  for (const Case& c : cases) {
    RaceFixture r;
    r.prefs().setFloat("Level" + std::to_string(c.level), c.storedBest);
    winRace(r, c.level);
    RaceController& race = *r.race;
    EXPECT_EQ(r.prefs().getInt("LevelChosen", 0), c.nextLevel) << c.level;
    const float stored = r.prefs().getFloat("Level" + std::to_string(c.level), -1);
    if (c.record) {
      EXPECT_FLOAT_EQ(stored, race.raceTime) << c.level;
      EXPECT_EQ(race.bestSeconds, race.raceSeconds) << c.level;
    } else {
      EXPECT_FLOAT_EQ(stored, c.storedBest) << c.level;
    }
    EXPECT_TRUE(r.byPath("NextRaceButton")->getComponent<Button>()->interactable);
  }
}

TEST(RaceController, TheMiniGameUsesTheLevelsSpotAndTheStartRotation) {
  RaceFixture r;
  r.prefs().setInt("LevelChosen", 2);
  RaceController& race = r.start(0.1f);
  r.runUntil([&] { return race.startClock; }, 5);
  race.raceCompleted = race.raceWon = true;
  race.MiniGameMission();
  EXPECT_TRUE(race.isMiniGameActive());
  EXPECT_FLOAT_EQ(race.timeLimit, 5);
  EXPECT_FLOAT_EQ(r.engine().time().timeScale, 1);
  EXPECT_EQ(race.playerCar()->transform().position(), Vec3(20, 0, 0));
  EXPECT_NEAR(race.playerCar()->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_TRUE(r.active("MiniGameCamera"));
  EXPECT_FALSE(r.active("MainCamera"));
}

TEST(RaceController, RealTimeWaitsTakeTheSameWallClockTimeAtAnyScale) {
  for (float scale : {1.2f, 1.0f, 0.0f, 0.02f}) {
    RaceFixture r;
    RaceController& race = r.start();
    r.fx.frames(2);
    race.raceCompleted = race.raceWon = true;  // the tick leaves the scale alone from now
    r.engine().setTimeScale(scale);
    const double begun = r.realTime();
    race.startSequence(race.EndRaceControl());
    const double ended = r.runUntil([&] { return r.prefs().getInt("LevelChosen", 0) == 2; }, 5);
    EXPECT_NEAR(ended - begun, 1, 0.05) << scale;
  }
}

TEST(RaceController, EndRaceBeforeTheEndCountsAsALossAndStopsTheClock) {
  RaceFixture r;
  r.prefs().setFloat("Level1", 50);
  RaceController& race = r.start(0.1f);
  r.runUntil([&] { return race.startClock; }, 5);
  race.EndRace();
  EXPECT_TRUE(race.raceCompleted);
  EXPECT_FALSE(race.raceWon);
  r.fx.runReal(200);  // long past the time limit: no second end
  EXPECT_FLOAT_EQ(r.engine().time().timeScale, 0.02f);
  EXPECT_EQ(r.prefs().getInt("LevelChosen", 0), 0);
  EXPECT_FLOAT_EQ(r.prefs().getFloat("Level1", 0), 50);
}

TEST(RaceController, ResetRecordsDeletesTheWholeStore) {
  RaceFixture r;
  r.prefs().setInt("CreditsTotal", 12);
  r.prefs().setFloat("Level2", 40);
  RaceController& race = r.start();
  race.ResetRecords();
  EXPECT_EQ(r.prefs().getInt("CreditsTotal", 5000), 5000);
  EXPECT_FLOAT_EQ(r.prefs().getFloat("Level2", 0), 0);
}

TEST(RaceController, ASceneNamingAMissingObjectOrTheWrongTypeFailsWithBothNamed) {
  RaceFixture r;
  std::string text = test::raceSceneText();
  std::string missing = text;
  missing.replace(missing.find("\"Mission3\": \"Mission3\""), 22, "\"Mission3\": \"Mission9\"");
  std::string error = r.fx.loadError(missing, "race_missing.json");
  EXPECT_NE(error.find("Mission9"), std::string::npos) << error;
  EXPECT_NE(error.find("Mission3"), std::string::npos) << error;

  std::string wrongType = text;
  wrongType.replace(wrongType.find("\"mainCamera\": \"MainCamera\""), 26, "\"mainCamera\": \"Marker\"");
  error = r.fx.loadError(wrongType, "race_wrong.json");
  EXPECT_NE(error.find("Marker"), std::string::npos) << error;
  EXPECT_NE(error.find("Camera"), std::string::npos) << error;
  EXPECT_NE(error.find("mainCamera"), std::string::npos) << error;
}

}  // namespace
}  // namespace wr
