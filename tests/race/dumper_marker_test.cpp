// The marker over the dumper in the shipped race: away while the pile is next, over the level's
// own dumper while the sand goes there, and gone once the race is decided.
#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "race/dumper_marker.h"
#include "race/finish_trigger.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

constexpr int kRace = 4;

TEST(DumperMarker, HangsOverTheLevelsDumperOnlyWhileTheDumperIsNext) {
  for (int level : {1, 2}) {
    test::EngineFixture fx;
    registerGameComponents();
    std::string error;
    ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", level);
    ASSERT_TRUE(fx.engine().loadSceneNow(kRace));
    fx.frames(1);
    Scene& scene = *fx.engine().activeScene();
    auto* race = scene.findComponent<RaceController>();
    SceneObject* chevron = scene.findByPath("DumperMarker/Chevron");
    ASSERT_NE(chevron, nullptr);
    EXPECT_FALSE(chevron->activeSelf()) << "in the countdown, level " << level;
    fx.runReal(14);
    ASSERT_TRUE(race->startClock);
    EXPECT_FALSE(chevron->activeSelf()) << "the pile is next, level " << level;
    // The pick switches the zones over: the dumper's is the active one.
    race->zone(0)->object().setActive(false);
    race->zone(1)->object().setActive(true);
    fx.frames(2);
    EXPECT_TRUE(chevron->activeSelf()) << "the dumper is next, level " << level;
    const Vec3 over = scene.findByPath("DumperMarker")->transform().position();
    const Vec3 dumper = scene.find("SiteDumper")->transform().position();
    EXPECT_NEAR(over.x, dumper.x, 1e-3) << level;
    EXPECT_NEAR(over.z, dumper.z, 1e-3) << level;
    EXPECT_GT(over.y, dumper.y + 4) << level;
    race->EndRace();
    fx.frames(1);
    EXPECT_FALSE(chevron->activeSelf()) << "the race is decided, level " << level;
  }
}

}  // namespace
}  // namespace wr
