// The ring round the sand button shows how much of the crane's 2-second hold is done.
#include <gtest/gtest.h>

#include "e2e/race_flow_fixture.h"
#include "minigames/crane_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/capsule_collider.h"
#include "platform/ui/image.h"
#include "race/sand_hold_ring.h"

namespace wr::test {
namespace {

TEST(SandHoldRingShare, IsTheShareOfTheTwoSecondsHeldAndStaysWithinTheRing) {
  const std::pair<float, float> cases[] = {{2, 0}, {1.5f, 0.25f}, {0.5f, 0.75f}, {0, 1}, {-0.3f, 1}, {2.5f, 0}};
  for (auto [timer, share] : cases) EXPECT_FLOAT_EQ(SandHoldRing::HoldShare(timer), share) << timer;
}

class SandHoldRingInRace : public RaceFlowFixture {};

// Holds add up on the crane, and so they do on the ring: a release keeps what was filled.
TEST_F(SandHoldRingInRace, FillsWithTheHoldKeepsItsFillOnReleaseAndEmptiesAfterThePick) {
  prefs().setInt("LevelChosen", 1);
  ASSERT_TRUE(engine().loadSceneNow("RaceWithCar"));
  runToStart();
  auto* crane = race().playerCar()->getComponent<CraneControl>();
  ASSERT_NE(crane, nullptr);
  SceneObject& pile = scene().createObject("Pile");
  pile.setTag("MainSand");
  auto& pileCollider = pile.addComponent<CapsuleCollider>();
  crane->triggerEnter(pileCollider);
  race().missionPart = 1;
  Image* ring = at("HUD/CraneControls/SandButton/SandRing")->getComponent<Image>();
  auto* sand = at("HUD/CraneControls/SandButton")->getComponent<TouchButtonControl>();
  frames(2);
  EXPECT_FLOAT_EQ(ring->fillAmount, 0);

  sand->pressFromPlayer();
  frames(50);  // one second of game time at the race's 1.2
  sand->releaseFromPlayer();
  frames(1);
  EXPECT_NEAR(ring->fillAmount, SandHoldRing::HoldShare(crane->pickTimer()), 1e-6);
  EXPECT_NEAR(ring->fillAmount, 0.5f, 0.03f);
  frames(30);
  EXPECT_NEAR(ring->fillAmount, 0.5f, 0.03f) << "a released button keeps its share";

  sand->pressFromPlayer();
  ASSERT_TRUE(runUntil([&] { return crane->sandPicked; }, 3));
  sand->releaseFromPlayer();
  EXPECT_GT(ring->fillAmount, 0.9f);
  // At the dumper the button comes up again, its ring empty for the delivery's hold.
  SceneObject& dumper = scene().createObject("Dumper");
  dumper.setTag("TruckSand");
  race().missionPart = 2;
  crane->triggerEnter(dumper.addComponent<CapsuleCollider>());
  ASSERT_TRUE(at("HUD/CraneControls/SandButton")->activeInHierarchy());
  EXPECT_FLOAT_EQ(ring->fillAmount, 0) << "the pick starts the next hold from nothing";
}

}  // namespace
}  // namespace wr::test
