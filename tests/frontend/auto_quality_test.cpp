// The quality level the game picks for itself, measured in the shipped main menu: the highest
// level whose frames hold 60 a second is stored, for good once two starts' measurements agree;
// a settled or player's choice is never measured over; a choice in the options during the
// measurement wins; an advert's frames are not measured; headless runs store nothing.
#include <gtest/gtest.h>

#include <array>
#include <vector>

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
  double lastFrameSeconds() const override {
    return (underAdvert ? 50 : ms_[static_cast<std::size_t>(engine_.qualityLevel())]) / 1e3;
  }
  void holdRenderScale(bool hold) override {
    held = hold;
    if (hold) ++holds;
  }
  void setTimes(std::array<double, 3> msPerLevel) { ms_ = msPerLevel; }
  bool held = false;
  int holds = 0;
  bool underAdvert = false;  // an interstitial's frames: slow at every level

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
    EXPECT_EQ(prefs().getInt("QualityMeasures", -1), c.chosen == 2 ? 100 : c.chosen == 1 ? 10 : 1)
        << "one measurement leaves the choice open";
    EXPECT_EQ(engine().qualityLevel(), c.chosen);
    EXPECT_FALSE(device.held);
    EXPECT_EQ(autoQuality().measuringLevel(), -1);
    engine().setRenderer(nullptr);
  }
}

// Each start measures the machine as it is then (levels 0, 1, 2 of `starts`' frame times give
// the level it picks); the choice stays open until two starts agree, then no start measures.
TEST_F(FrontEndAutoQuality, LaterStartsMeasureAgainUntilTwoMeasurementsAgree) {
  constexpr std::array<double, 3> kBusy{25, 40, 90}, kMedium{6, 12, 30}, kQuiet{4, 8, 12};
  const struct Case {
    const char* what;
    std::vector<std::array<double, 3>> starts;
    std::vector<int> kept;  // QualitySettings after each start
    int settledAfter;       // the start (1-based) after which nothing is measured any more
  } cases[] = {
      {"a busy first start's lowest level is not kept for good", {kBusy, kQuiet, kQuiet, kBusy}, {0, 2, 2, 2}, 3},
      {"two starts alike settle at once", {kQuiet, kQuiet, kBusy}, {2, 2, 2}, 2},
      {"two lowest measurements do keep the lowest", {kBusy, kBusy, kQuiet}, {0, 0, 0}, 2},
      {"three different results: the fourth start agrees with one", {kBusy, kMedium, kQuiet, kMedium, kQuiet},
       {0, 1, 2, 1, 1}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs().deleteAll();
    engine().setQualityLevel(2);
    MeasuringRenderer device(engine(), c.starts[0]);
    engine().setRenderer(&device);
    for (std::size_t start = 0; start < c.starts.size(); ++start) {
      device.setTimes(c.starts[start]);
      const int holdsBefore = device.holds;
      openMenu();
      const bool measures = static_cast<int>(start) < c.settledAfter;
      EXPECT_EQ(device.holds - holdsBefore, measures ? 1 : 0) << "start " << start + 1;
      runMeasurement();
      EXPECT_EQ(prefs().getInt("QualitySettings", -1), c.kept[start]) << "start " << start + 1;
      EXPECT_EQ(engine().qualityLevel(), c.kept[start]) << "start " << start + 1;
      EXPECT_EQ(prefs().getInt("QualityMeasures", -1) == 0, static_cast<int>(start) + 1 >= c.settledAfter)
          << "start " << start + 1 << " leaves the choice open until it is settled";
    }
    engine().setRenderer(nullptr);
  }
}

TEST_F(FrontEndAutoQuality, AnOpenChoiceIsPlayedAtWhenTheMenuIsLeftMidMeasurementAndTheOptionsCloseIt) {
  prefs().setAll({{"QualitySettings", 0}, {"QualityMeasures", 1}});
  MeasuringRenderer device(engine(), {4, 8, 12});
  engine().setRenderer(&device);
  openMenu();
  env.frames(30);
  ASSERT_EQ(autoQuality().measuringLevel(), 2);
  ASSERT_TRUE(engine().loadSceneNow("LevelSelection"));
  EXPECT_EQ(engine().qualityLevel(), 0) << "the race would otherwise run at the level being measured";
  EXPECT_EQ(prefs().getInt("QualityMeasures", -1), 1);

  // The player picks medium in the options while the next start measures: that is kept for good.
  openMenu();
  env.frames(30);
  ASSERT_EQ(autoQuality().measuringLevel(), 2);
  on<Toggle>("MainMenuUI/OptionsPanel/MedQualityToggle").isOn = true;
  on<Toggle>("MainMenuUI/OptionsPanel/LowQualityToggle").isOn = false;
  on<Toggle>("MainMenuUI/OptionsPanel/HiQualityToggle").isOn = false;
  engine().activeScene()->findComponent<GameController>()->ChangeQualitySettings();
  runMeasurement();
  EXPECT_EQ(prefs().getInt("QualitySettings", -1), 1);
  EXPECT_EQ(prefs().getInt("QualityMeasures", -1), 0);
  const int holds = device.holds;
  openMenu();
  runMeasurement();
  EXPECT_EQ(device.holds, holds) << "a choice in the options is never measured over";
  EXPECT_EQ(prefs().getInt("QualitySettings", -1), 1);
  engine().setRenderer(nullptr);
}

TEST_F(FrontEndAutoQuality, FramesUnderAnInterstitialAreNotMeasured) {
  MeasuringRenderer device(engine(), {4, 8, 12});
  engine().setRenderer(&device);
  openMenu();
  env.runReal(0.5);
  ASSERT_EQ(fake.audienceClient.created.size(), 1u);
  auto* audience = fake.audienceClient.created[0];
  audience->load();
  env.frames(2);
  ASSERT_EQ(autoQuality().measuringLevel(), 2);
  press("OptionsButton");
  ASSERT_EQ(audience->shown, 1);
  device.underAdvert = true;
  env.frames(400);
  EXPECT_EQ(autoQuality().measuringLevel(), 2) << "the advert's slow frames would have ended the high level";
  EXPECT_FALSE(prefs().hasKey("QualitySettings"));
  audience->close();
  env.frames(1);
  device.underAdvert = false;
  runMeasurement();
  EXPECT_EQ(prefs().getInt("QualitySettings", -1), 2);
  engine().setRenderer(nullptr);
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
