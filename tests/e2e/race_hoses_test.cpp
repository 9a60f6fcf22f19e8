// The fire hoses on the shipped race scene: one set per level, at the level's refuelling spot,
// and it answers the "Left" and "Right" controls only once the mini-game runs, not while those
// controls swing the crane during the race.
#include <gtest/gtest.h>

#include "game/game_components.h"
#include "minigames/fire_hose_control.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/math.h"
#include "platform/ui/button.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"

namespace wr::test {
namespace {

class RaceHoses : public ::testing::Test {
 protected:
  RaceHoses() {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  }
  Scene& race(int level) {
    fx.prefs().setInt("LevelChosen", level);
    EXPECT_TRUE(fx.engine().loadSceneNow("Race"));
    fx.frames(1);
    return *fx.engine().activeScene();
  }
  Scene& scene() { return *fx.engine().activeScene(); }
  RaceController& controller() { return *scene().findComponent<RaceController>(); }
  template <class Pred> bool runUntil(Pred done, double realSeconds) {
    const double end = fx.engine().time().realTime + realSeconds;
    while (!done() && fx.engine().time().realTime < end) fx.engine().frame(1.0 / 60);
    return done();
  }
  // The finger on "Left" holds the crane's button and the hose's axis at once.
  void holdLeft(bool down) {
    SceneObject* left = scene().findByPath("HUD/CraneControls/Left");
    ASSERT_NE(left, nullptr);
    auto* button = left->getComponent<TouchButtonControl>();
    auto* axis = left->getComponent<TouchAxisControl>();
    ASSERT_TRUE(button && axis);
    if (down) {
      button->pressFromPlayer();
      axis->pressFromPlayer();
    } else {
      button->releaseFromPlayer();
      axis->releaseFromPlayer();
    }
  }
  float yaw(const Component& c) { return c.object().transform().localEulerAngles().y; }

  ads::FakeAdBackend fakeAds;
  ads::ScopedAdBackend useFakeAds{fakeAds};
  EngineFixture fx;
};

TEST_F(RaceHoses, EachLevelHasOnlyItsOwnHoseSetAtItsRefuellingSpot) {
  struct Case {
    int level;
    const char* marker;
  } cases[] = {{1, "Level1StartPosition"}, {2, "Level2StartPosition"}, {3, "Level3StartPosition"}, {4, "Level1StartPosition"}};
  for (const Case& c : cases) {
    Scene& s = race(c.level);
    const auto hoses = s.findComponents<FireHoseControl>();
    ASSERT_EQ(hoses.size(), 1u) << "level " << c.level;
    const Vec3 at = hoses[0]->object().transform().position();
    const Vec3 spot = s.find(c.marker)->transform().position();
    // The hose stands beside the spot where the vehicle is put for the refuelling.
    EXPECT_LT(glm::length(Vec2(at.x - spot.x, at.z - spot.z)), 15.0f) << "level " << c.level;
  }
}

TEST_F(RaceHoses, TheCraneControlsTurnTheHoseOnlyDuringTheMiniGame) {
  race(1);
  ASSERT_TRUE(runUntil([&] { return controller().startClock; }, 20));
  FireHoseControl* hose = scene().findComponent<FireHoseControl>();
  ASSERT_NE(hose, nullptr);
  const float before = yaw(*hose);
  holdLeft(true);
  fx.frames(120);
  holdLeft(false);
  EXPECT_NEAR(math::deltaAngle(before, yaw(*hose)), 0.0f, 1e-3f) << "turned while the crane was swung";

  for (int i = 0; i < 3; ++i) {
    controller().sandDelivered = true;
    ASSERT_TRUE(runUntil([&] { return !controller().sandDelivered; }, 1));
  }
  SceneObject* next = scene().findByPath("HUD/ContinueMiniGameButton");
  ASSERT_TRUE(runUntil([&] { return next->activeInHierarchy(); }, 10));
  fx.frames(30);  // the world stands still behind the button: the hose too
  EXPECT_NEAR(math::deltaAngle(before, yaw(*hose)), 0.0f, 1e-3f);
  next->getComponent<Button>()->pressFromPlayer();
  next->getComponent<Button>()->releaseFromPlayer();
  ASSERT_TRUE(controller().isMiniGameActive());

  const float start = yaw(*hose);
  holdLeft(true);
  fx.frames(10);
  holdLeft(false);
  EXPECT_NEAR(math::deltaAngle(start, yaw(*hose)), -10.0f, 1.01f);
}

}  // namespace
}  // namespace wr::test
