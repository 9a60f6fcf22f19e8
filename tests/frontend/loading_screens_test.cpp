// The two loading screens: the label's dots on whole seconds of game time, the four seconds
// before the first interstitial or the main menu, and the shipped loading scene against the
// game's simulated ad network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ads/facebook_ads.h"
#include "ads/google_ads.h"
#include "frontend/loading_ads.h"
#include "frontend/loading_label.h"
#include "frontend/next_level.h"
#include "game/game_components.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace wr::test {
namespace {

TEST(FrontEndLoadingLabel, OneMoreDotAtEachWholeSecond) {
  const std::pair<double, const char*> cases[] = {
      {0, "Loading"},       {0.99, "Loading"},    {1.0, "Loading."},   {1.5, "Loading."},  {1.99, "Loading."},
      {2.0, "Loading.."},   {2.99, "Loading.."},  {3.0, "Loading..."}, {4.0, "Loading..."}, {60, "Loading..."},
      // Fifty, a hundred and a hundred and fifty steps of 0.02 s as floating point adds them up.
      {50 * double(0.02f), "Loading."}, {100 * double(0.02f), "Loading.."}, {150 * double(0.02f), "Loading..."},
  };
  for (auto [t, label] : cases) EXPECT_EQ(LoadingLabelFor(t), label) << t;
}

class FrontEndLoading : public ::testing::Test {
 protected:
  FrontEndLoading() {
    registerGameComponents();
    env.engine().setBuildOrder({{"Loading", "../tests/data/front/menu_stub.json"}, {"MainMenu", "../tests/data/front/menu_stub.json"}});
    env.engine().addSceneLoadedListener([this](Scene& s) {
      loads.push_back(s.name());
      loadedAt = env.engine().time().time;
    });
    env.engine().log().addSink([this](const LogLine& l) { lines.push_back(l.text); });
  }
  // A screen built in code; only the loads after it count.
  Scene& screen(const std::string& name) {
    Scene& s = env.emptyScene(name);
    loads.clear();
    return s;
  }
  TextLabel& label(Scene& s) { return s.createObject("LoadingText").addComponent<TextLabel>(); }

  EngineFixture env;
  ads::FakeAdBackend fake;
  ads::ScopedAdBackend useFake{fake};
  std::vector<std::string> loads, lines;
  double loadedAt = -1;  // game seconds
};

TEST_F(FrontEndLoading, WithAnEmptyStoreTheLabelAnimatesAndTheFirstInterstitialIsAskedForAtFourSeconds) {
  Scene& s = screen("Loading");
  TextLabel& text = label(s);
  SceneObject& ads = s.createObject("LoadingAdverts");
  ads.addComponent<GoogleAds>();
  ads.addComponent<FacebookAds>();
  LoadingAds& loading = s.createObject("LoadingScreen").addComponent<LoadingAds>();
  loading.loadingText = &text;
  std::vector<std::pair<double, std::string>> seen;  // game time, label, each time it changes
  while (env.engine().time().time < 4.2) {
    env.frames(1);
    if (seen.empty() || seen.back().second != text.text) seen.emplace_back(env.engine().time().time, text.text);
    // FirstInterstitial found nothing from AdMob ready and asked the Audience Network instead.
    if (!fake.audienceClient.created.empty()) break;
  }
  ASSERT_EQ(fake.audienceClient.created.size(), 1u) << "FirstInterstitial was not called by 4.2 s";
  EXPECT_NEAR(env.engine().time().time, 4.0, 0.04);
  EXPECT_EQ(fake.audienceClient.created[0]->placementId, "");
  EXPECT_EQ(fake.admobClient.initialized, std::vector<std::string>{""});
  ASSERT_EQ(seen.size(), 4u);
  for (int dots = 1; dots <= 3; ++dots) EXPECT_NEAR(seen[dots].first, dots, 0.04) << seen[dots].second;
  EXPECT_EQ(text.text, "Loading...");
  EXPECT_TRUE(loads.empty()) << "the screen waits for the interstitial";
}

TEST_F(FrontEndLoading, NextLevelReachesTheMainMenuAboutOnePhysicsStepAfterFourSeconds) {
  Scene& s = screen("Between");
  TextLabel& text = label(s);
  s.createObject("NextLevel").addComponent<NextLevel>().loadingText = &text;
  env.runReal(3.9);
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(text.text, "Loading...");
  env.runReal(0.3);
  ASSERT_EQ(loads, std::vector<std::string>{"MainMenu"});
  // Four seconds, one more step, then an asynchronous load that lands a frame or so later.
  EXPECT_GE(loadedAt, 4.0 + 0.02 - 1e-6);
  EXPECT_LE(loadedAt, 4.0 + 0.02 + 3.0 / 60);
}

TEST_F(FrontEndLoading, TheMainMenuIsEnteredOnceHoweverManyTimesItIsAskedFor) {
  Scene& s = screen("Loading");
  LoadingAds& loading = s.createObject("LoadingScreen").addComponent<LoadingAds>();
  env.frames(1);
  // Both networks' reactions and the time limit may all ask in one frame.
  for (int i = 0; i < 3; ++i) loading.LoadMainMenu();
  env.frames(5);
  EXPECT_EQ(loads, std::vector<std::string>{"MainMenu"});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Carga de Menú principal en proceso..."), 3);
}

// The shipped loading scene: its own order of begins, and the simulated network's answers.
class FrontEndShippedLoading : public ::testing::Test {
 protected:
  FrontEndShippedLoading() {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(env.engine().loadBuildOrder(error)) << error;
    env.engine().addSceneLoadedListener([this](Scene& s) {
      if (s.name() == "MainMenu" && menuAt < 0) menuAt = env.engine().time().realTime;
    });
  }
  void identifiers() {
    env.prefs().setString("GoogleAdsID", "app");
    env.prefs().setString("GoogleInterstitial1", "unit");
    env.prefs().setString("FacebookInterstitial1", "placement");
  }
  EngineFixture env;
  double menuAt = -1;  // real seconds
};

TEST_F(FrontEndShippedLoading, TheAdComponentsBeginBeforeTheLoadingScreenCallsIntoThem) {
  ads::FakeAdBackend fake;
  ads::ScopedAdBackend useFake{fake};
  identifiers();
  ASSERT_TRUE(env.engine().loadSceneNow("Loading"));
  env.frames(1);
  // Had GoogleAds begun after LoadingAds, it would not have known the loading screen yet and
  // would have asked with no identifiers.
  EXPECT_EQ(fake.admobClient.initialized, std::vector<std::string>{"app"});
  ASSERT_EQ(fake.admobClient.created.size(), 1u);
  EXPECT_EQ(fake.admobClient.created[0]->unitId, "unit");
}

TEST_F(FrontEndShippedLoading, WithNoNetworkTheMainMenuFollowsBeforeFourSeconds) {
  ads::SimulatedAdSettings none;
  none.fillRate = 0;
  ads::SimulatedAdNetwork net(env.engine(), none);
  ads::ScopedAdBackend use{net};
  identifiers();
  ASSERT_TRUE(env.engine().loadSceneNow("Loading"));
  env.runReal(4);
  EXPECT_EQ(env.engine().activeScene()->name(), "MainMenu");
  EXPECT_GT(menuAt, none.latencySeconds);
  EXPECT_LT(menuAt, 1.0);
}

TEST_F(FrontEndShippedLoading, TheBarFillsOverTheFourSecondsWithTheTruckOnItsEndAndStaysFullWhileAnAdvertIsAwaited) {
  ads::FakeAdBackend fake;  // no answer: the screen waits
  ads::ScopedAdBackend useFake{fake};
  identifiers();
  ASSERT_TRUE(env.engine().loadSceneNow("Loading"));
  Scene& s = *env.engine().activeScene();
  const Image& fill = *s.findByPath("Canvas/ProgressTrack/ProgressFill")->getComponent<Image>();
  const UiRect& truck = *s.findByPath("Canvas/ProgressTrack/ProgressTruck")->getComponent<UiRect>();
  env.frames(1);
  EXPECT_LT(fill.fillAmount, 0.02f);
  for (const double share : {0.25, 0.5, 0.75}) {
    env.runReal(1);
    EXPECT_NEAR(fill.fillAmount, share, 0.02) << "game seconds of the four";
    EXPECT_FLOAT_EQ(truck.anchorMin.x, fill.fillAmount) << "the truck rides on the fill's end";
  }
  env.runReal(2);
  ASSERT_EQ(env.engine().activeScene()->name(), "Loading");
  EXPECT_FLOAT_EQ(fill.fillAmount, 1);
  EXPECT_FLOAT_EQ(LoadingProgressFor(-1), 0);
  EXPECT_FLOAT_EQ(LoadingProgressFor(std::nan("")), 0);
}

TEST_F(FrontEndShippedLoading, AnAdMobAdvertReadyBeforeFourSecondsIsShownThenAndTheMenuLoadsOnlyAfterItsClose) {
  ads::SimulatedAdSettings full;
  ads::SimulatedAdNetwork net(env.engine(), full);
  ads::ScopedAdBackend use{net};
  identifiers();
  ASSERT_TRUE(env.engine().loadSceneNow("Loading"));
  env.runReal(3.9);
  EXPECT_EQ(env.engine().activeScene()->findComponent<ads::SimulatedInterstitial>(), nullptr);
  env.runReal(0.2);
  auto* advert = env.engine().activeScene()->findComponent<ads::SimulatedInterstitial>();
  ASSERT_NE(advert, nullptr) << "shown at four seconds";
  env.runReal(20);
  EXPECT_EQ(env.engine().activeScene()->name(), "Loading") << "no time limit cuts an advert short";
  advert->Close();
  env.runReal(0.5);
  EXPECT_EQ(env.engine().activeScene()->name(), "MainMenu");
  EXPECT_GT(menuAt, 24.0);
}

}  // namespace
}  // namespace wr::test
