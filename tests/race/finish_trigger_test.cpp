// Finish zones: one second of game time inside completes the step; leaving early resets the
// timer and driving back in arms the zone again; only the player's vehicle counts; the phase decides the step.
#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "race/finish_trigger.h"
#include "race_fixture.h"

namespace wr {
namespace {

struct ZoneFixture : test::RaceFixture {
  FinishTrigger* zone = nullptr;
  Collider* player = nullptr;
  Collider* other = nullptr;

  explicit ZoneFixture(int phase = 0) {
    prefs().setInt("LevelChosen", 1);
    start();
    race->missionPart = phase;
    // Pick the zone the phase uses; the other one stays off as the race leaves it.
    const bool second = phase % 2 == 1;
    if (second) {
      byPath("Mission1/FinishTrigger")->setActive(false);
      byPath("Mission1/FinishTrigger2")->setActive(true);
    }
    zone = byPath(second ? "Mission1/FinishTrigger2" : "Mission1/FinishTrigger")->getComponent<FinishTrigger>();
    player = &collider("PlayerBody", "Player");
    other = &collider("Cone", "Enemy");
    fx.frames(2);
  }
  Collider& collider(const std::string& name, const std::string& tag) {
    SceneObject& o = scene().createObject(name);
    o.setTag(tag);
    o.transform().setPosition({200, 0, 0});  // far from the zone: only the calls below count
    return o.addComponent<BoxCollider>();
  }
  bool capsuleOn(const char* name) { return byPath(std::string("Mission1/") + name)->getComponent<CapsuleCollider>()->isEnabled(); }
  // Runs frames of 1/60 s real; the race's time scale of 1.2 makes each 0.02 s of game time.
  void realSeconds(double s) { fx.runReal(s); }
};

TEST(FinishTrigger, BeginSwitchesTheCraneCollidersOff) {
  ZoneFixture z;
  EXPECT_FALSE(z.capsuleOn("MainSand"));
  EXPECT_FALSE(z.capsuleOn("SandContainer"));
  EXPECT_FLOAT_EQ(z.engine().time().timeScale, 1.2f);
}

TEST(FinishTrigger, OneSecondOfGameTimeInsideCompletesTheStepOfThePhase) {
  struct Case {
    int phase;
    const char* opens;
    const char* staysShut;
  } cases[] = {{0, "MainSand", "SandContainer"}, {1, "SandContainer", "MainSand"},
               {2, "MainSand", "SandContainer"}, {5, "SandContainer", "MainSand"}};
  for (const Case& c : cases) {
    ZoneFixture z(c.phase);
    z.zone->triggerEnter(*z.player);
    z.realSeconds(0.80);  // 0.96 s of game time
    EXPECT_EQ(z.race->missionPart, c.phase) << c.phase;
    EXPECT_TRUE(z.zone->object().activeSelf());
    z.realSeconds(0.05);  // past 1 s of game time, about 0.83 s real
    EXPECT_EQ(z.race->missionPart, c.phase + 1) << c.phase;
    EXPECT_FALSE(z.zone->object().activeSelf()) << c.phase;
    EXPECT_TRUE(z.capsuleOn(c.opens)) << c.phase;
    EXPECT_FALSE(z.capsuleOn(c.staysShut)) << c.phase;
    EXPECT_FLOAT_EQ(z.zone->remaining(), 1);
  }
}

TEST(FinishTrigger, LeavingEarlyResetsTheTimerAndDrivingBackInArmsItAgain) {
  ZoneFixture z;
  z.zone->triggerEnter(*z.player);
  z.realSeconds(0.75);  // 0.9 s of game time
  z.zone->triggerExit(*z.player);
  EXPECT_FLOAT_EQ(z.zone->remaining(), 1);
  EXPECT_FALSE(z.zone->activateFinishTimer);
  z.realSeconds(1);  // outside, the timer stays put
  EXPECT_FLOAT_EQ(z.zone->remaining(), 1);
  z.zone->triggerEnter(*z.player);
  EXPECT_TRUE(z.zone->activateFinishTimer);
  // A whole second again from the new entry, not the 0.1 s that was left.
  z.realSeconds(0.5);
  EXPECT_EQ(z.race->missionPart, 0);
  z.realSeconds(0.35);
  EXPECT_EQ(z.race->missionPart, 1);
  EXPECT_FALSE(z.zone->object().activeSelf());
}

TEST(FinishTrigger, ASecondEntryWhileInsideDoesNotRestartTheTimer) {
  ZoneFixture z;
  z.zone->triggerEnter(*z.player);
  z.realSeconds(0.5);
  z.zone->triggerEnter(*z.player);
  z.realSeconds(0.35);  // 1.02 s of game time since the first entry
  EXPECT_EQ(z.race->missionPart, 1);
}

TEST(FinishTrigger, TheStepCompletesOnTheFrameThatMakesUpOneSecond) {
  struct Case {
    double realFrame;  // at the race's time scale of 1.2
    int frames;
  } cases[] = {{1.0 / 60, 50}, {1.0 / 30, 25}, {1.0 / 120, 100}};
  for (const Case& c : cases) {
    ZoneFixture z;
    z.zone->triggerEnter(*z.player);
    for (int i = 0; i < c.frames - 1; ++i) z.fx.frames(1, c.realFrame);
    EXPECT_EQ(z.race->missionPart, 0) << c.realFrame;
    z.fx.frames(1, c.realFrame);
    EXPECT_EQ(z.race->missionPart, 1) << c.realFrame;
  }
}

TEST(FinishTrigger, OtherCollidersHaveNoEffect) {
  ZoneFixture z;
  z.zone->triggerEnter(*z.other);
  z.realSeconds(2);
  EXPECT_EQ(z.race->missionPart, 0);
  // Nor does one leaving while the player is inside.
  z.zone->triggerEnter(*z.player);
  z.realSeconds(0.5);
  z.zone->triggerExit(*z.other);
  z.realSeconds(0.4);
  EXPECT_EQ(z.race->missionPart, 1);
}

TEST(FinishTrigger, ATimerDoesNotRunOnceTheMissionIsPastItsLastStep) {
  ZoneFixture z(6);
  z.zone->triggerEnter(*z.player);
  z.realSeconds(2);
  EXPECT_EQ(z.race->missionPart, 6);
  EXPECT_FLOAT_EQ(z.zone->remaining(), 1);
}

}  // namespace
}  // namespace wr
