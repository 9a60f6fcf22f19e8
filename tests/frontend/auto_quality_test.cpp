// The first start's quality level, measured in the shipped main menu: the highest level whose
// frames hold 60 a second is stored; a stored choice is never measured over; a choice in the
// options during the measurement wins; headless runs store nothing.
#include <gtest/gtest.h>

#include <array>

#include "frontend/auto_quality.h"
#include "menu_fixture.h"
#include "platform/ui/toggle.h"
#include "race/game_controller.h"

namespace wr::test {
namespace {

// Frame times per quality level, as a device would report them.
class MeasuringRenderer final : public FrameRenderer {
 public:
  MeasuringRenderer(Engine& engine, std::array<double, 3> msPerLevel) : engine_(engine), ms_(msPerLevel) {}
  bool measuresFrameTime() const override { return true; }
  double lastFrameSeconds() const override { return ms_[static_cast<std::size_t>(engine_.qualityLevel())] / 1e3; }
  void holdRenderScale(bool hold) override {
    held = hold;
    if (hold) ++holds;
  }
  bool held = false;
  int holds = 0;

 private:
  Engine& engine_;
  std::array<double, 3> ms_;
};

class FrontEndAutoQuality : public MenuFixture {
 protected:
  AutoQuality& autoQuality() { return on<AutoQuality>("AutoQuality"); }
  // Enough frames for all three levels' warm-up and measurement.
  void runMeasurement() { env.frames(3 * (20 + 60) + 10); }
};

TEST_F(FrontEndAutoQuality, StoresTheHighestLevelThatHoldsSixtyFramesASecond) {
  struct Case {
    std::array<double, 3> ms;  // levels 0, 1, 2
    int chosen;
  };
  const Case cases[] = {
      {{4, 8, 12}, 2},   // everything fits
      {{4, 8, 13.4}, 1},  // high just over the 13.3 ms share of a frame
      {{6, 12, 30}, 1},
      {{10, 20, 40}, 0},
      {{30, 40, 70}, 0},  // nothing fits: the lowest
  };
  for (const Case& c : cases) {
    prefs().deleteAll();
    MeasuringRenderer device(engine(), c.ms);
    engine().setRenderer(&device);
    engine().setQualityLevel(2);
    openMenu();
    EXPECT_TRUE(device.held) << "the scene keeps its full resolution while measured";
    runMeasurement();
    EXPECT_EQ(prefs().getInt("QualitySettings", -1), c.chosen) << c.ms[2];
    EXPECT_EQ(engine().qualityLevel(), c.chosen);
    EXPECT_FALSE(device.held);
    EXPECT_EQ(autoQuality().measuringLevel(), -1);
    engine().setRenderer(nullptr);
  }
}

TEST_F(FrontEndAutoQuality, AStoredLevelIsNeverMeasuredOver) {
  for (int stored : {0, 1, 2}) {
    prefs().setInt("QualitySettings", stored);
    MeasuringRenderer device(engine(), {1, 1, 1});
    engine().setRenderer(&device);
    openMenu();
    runMeasurement();
    EXPECT_EQ(prefs().getInt("QualitySettings", -1), stored);
    EXPECT_EQ(engine().qualityLevel(), stored);
    EXPECT_EQ(device.holds, 0);
    engine().setRenderer(nullptr);
  }
}

TEST_F(FrontEndAutoQuality, ThePlayersChoiceDuringTheMeasurementWins) {
  MeasuringRenderer device(engine(), {4, 8, 40});  // would end on medium
  engine().setRenderer(&device);
  openMenu();
  env.frames(30);
  ASSERT_EQ(autoQuality().measuringLevel(), 2);
  on<Toggle>("MainMenuUI/OptionsPanel/LowQualityToggle").isOn = true;
  on<Toggle>("MainMenuUI/OptionsPanel/HiQualityToggle").isOn = false;
  engine().activeScene()->findComponent<GameController>()->ChangeQualitySettings();
  runMeasurement();
  EXPECT_EQ(prefs().getInt("QualitySettings", -1), 0);
  EXPECT_EQ(engine().qualityLevel(), 0);
  EXPECT_FALSE(device.held);
  engine().setRenderer(nullptr);
}

TEST_F(FrontEndAutoQuality, LeavingTheMenuMidMeasurementReleasesTheScaleAndStoresNothing) {
  MeasuringRenderer device(engine(), {4, 8, 40});
  engine().setRenderer(&device);
  openMenu();
  env.frames(30);
  ASSERT_TRUE(device.held);
  ASSERT_TRUE(engine().loadSceneNow("LevelSelection"));
  EXPECT_FALSE(device.held);
  EXPECT_FALSE(prefs().hasKey("QualitySettings"));
  engine().setRenderer(nullptr);
}

TEST_F(FrontEndAutoQuality, HeadlessRunsLeaveTheLevelAloneAndStoreNothing) {
  for (int level : {0, 2}) {
    engine().setQualityLevel(level);
    openMenu();
    runMeasurement();
    EXPECT_FALSE(prefs().hasKey("QualitySettings"));
    EXPECT_EQ(engine().qualityLevel(), 2) << "only the menu's game controller's default applies";
    EXPECT_EQ(autoQuality().measuringLevel(), -1);
  }
}

}  // namespace
}  // namespace wr::test
