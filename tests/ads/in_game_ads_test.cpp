// The race's interstitial manager against the scriptable ad clients. AdMob events come from
// the fake's own thread, as from the real client.
#include <atomic>
#include <thread>
#include <vector>

#include "e2e/race_flow_fixture.h"
#include "platform/ads/ad_activity.h"

namespace wr::test {
namespace {

class InGameAdsTest : public RaceFlowFixture {
 protected:
  void SetUp() override {
    prefs().setString("GoogleAdsID", "app-g");
    prefs().setString("GoogleInterstitial1", "unit-g1");
    prefs().setString("FacebookInterstitial1", "placement-f1");
    engine().log().addSink([this](const LogLine& l) {
      if (l.tag == "InGameAds") lines.push_back(l.text);
    });
    startRace(1);
  }
  // Runs until the AdMob interstitial has been requested (0.6 s of game time after begin).
  ads::FakeAdMobInterstitial& requested() {
    EXPECT_TRUE(runUntil([&] { return !fakeAds_.admobClient.created.empty(); }, 2));
    return *fakeAds_.admobClient.created.back();
  }
  bool logged(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
  std::vector<std::string> lines;
};

TEST_F(InGameAdsTest, TheRaceRequestsOneAdMobInterstitialShortlyAfterItBegins) {
  frames(1);
  EXPECT_TRUE(fakeAds_.admobClient.initialized.empty());
  ASSERT_TRUE(runUntil([&] { return !fakeAds_.admobClient.initialized.empty(); }, 1));
  EXPECT_EQ(fakeAds_.admobClient.initialized, std::vector<std::string>{"app-g"});
  EXPECT_NEAR(engine().time().time, 0.1, 0.03);
  auto& ad = requested();
  EXPECT_NEAR(engine().time().time, 0.6, 0.03);
  EXPECT_EQ(ad.unitId, "unit-g1");
  EXPECT_EQ(ad.loadRequests, 1);
  EXPECT_TRUE(logged("unit-g1"));
  runReal(5);
  EXPECT_EQ(fakeAds_.admobClient.created.size(), 1u);
}

TEST_F(InGameAdsTest, AnAdMobFailureBringsAnAudienceNetworkInterstitialDuringTheRace) {
  auto& admob = requested();
  admob.failToLoad("No fill");
  admob.flush();
  EXPECT_TRUE(fakeAds_.audienceClient.created.empty());  // handed over, not yet carried out
  frames(1);
  ASSERT_EQ(fakeAds_.audienceClient.created.size(), 1u);
  EXPECT_TRUE(admob.destroyed);
  auto& fb = *fakeAds_.audienceClient.created[0];
  EXPECT_EQ(fb.placementId, "placement-f1");
  EXPECT_EQ(fb.registered, &inGameAds().object());
  EXPECT_EQ(fb.loadRequests, 1);
  fb.load();
  frames(1);
  EXPECT_EQ(fb.shown, 1);  // as soon as it loads
  EXPECT_FALSE(inGameAds().isLoaded);
  EXPECT_TRUE(logged("Interstitial ad loaded."));
  EXPECT_FALSE(race().raceCompleted);
  fb.close();
  frames(1);
  EXPECT_TRUE(logged("Interstitial ad did close."));
  EXPECT_TRUE(fb.disposed);
}

TEST_F(InGameAdsTest, AnAudienceNetworkFailureIsLoggedAndDisposed) {
  auto& admob = requested();
  admob.failToLoad("No fill");
  admob.flush();
  frames(1);
  auto& fb = *fakeAds_.audienceClient.created.at(0);
  fb.fail("network down");
  frames(1);
  EXPECT_TRUE(logged("Interstitial ad failed to load with error: network down"));
  EXPECT_TRUE(fb.disposed);
  inGameAds().ShowInterstitial();
  EXPECT_TRUE(logged("Interstitial Ad not loaded!"));
  EXPECT_EQ(fb.shown, 0);
}

TEST_F(InGameAdsTest, TheEndOfRaceInterstitialAppearsWhileTheEndOfRaceSequenceRuns) {
  auto& admob = requested();
  admob.load();
  admob.flush();
  runToStart();
  ASSERT_TRUE(runUntil([&] { return race().raceCompleted; }, 95));
  EXPECT_EQ(admob.shown, 1);
  EXPECT_FALSE(endPanelShown());
  const double lost = engine().time().realTime;
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 3));
  EXPECT_NEAR(engine().time().realTime - lost, 1.0, 0.05);
}

TEST_F(InGameAdsTest, AdMobReactionsRunAtTheNextFrameTickInArrivalOrder) {
  auto& admob = requested();
  admob.load();
  admob.open();
  admob.leaveApplication();
  admob.close();
  admob.flush();
  EXPECT_FALSE(logged("HandleAdLeavingApplication event received"));
  frames(1);
  const std::vector<std::string> reactions(lines.end() - 2, lines.end());
  EXPECT_EQ(reactions, (std::vector<std::string>{"HandleAdLeavingApplication event received", "HandleAdClosed event received"}));
  EXPECT_TRUE(admob.destroyed);
  EXPECT_FALSE(admob.IsLoaded());
  // Nothing is requested again in this visit.
  runReal(3);
  EXPECT_EQ(fakeAds_.admobClient.created.size(), 1u);
}

TEST_F(InGameAdsTest, PauseShowsALoadedInterstitialAndTheEndPanelButtonsShowNone) {
  auto& admob = requested();
  admob.load();
  admob.flush();
  tap("HUD/PauseButton");
  EXPECT_EQ(admob.shown, 1);
  EXPECT_TRUE(game().isPaused());
  inGameAds().QuitRaceButtonAd();
  inGameAds().RestartRaceButtonAd();
  EXPECT_EQ(admob.shown, 1);
  EXPECT_TRUE(at("HUD/QuitMenu")->activeSelf());
}

// Events keep coming from the client's thread while the race runs, and some are still
// waiting for the next frame tick when the scene is replaced: those are dropped, and
// nothing of the old scene is touched (run under ThreadSanitizer and AddressSanitizer).
TEST_F(InGameAdsTest, EventsFromTheClientThreadAfterTheSceneIsReplacedAreDropped) {
  auto& admob = requested();
  for (int i = 0; i < 200; ++i) {
    admob.open();
    if (i % 20 == 0) frames(1);
  }
  admob.close();
  admob.flush();
  ASSERT_TRUE(engine().loadSceneNow("MainMenu"));
  frames(3);
  EXPECT_FALSE(logged("HandleAdClosed event received"));
  EXPECT_EQ(scene().name(), "MainMenu");
}

TEST_F(InGameAdsTest, AnEventPostedDuringTheSceneChangeIsDropped) {
  auto& admob = requested();
  std::atomic<bool> stop{false};
  std::thread player([&] {
    // Script events from another thread while the main thread replaces the scene.
    while (!stop.load()) {
      admob.open();
      std::this_thread::yield();
    }
  });
  frames(5);
  stop = true;
  player.join();
  admob.close();
  ASSERT_TRUE(engine().loadSceneNow("MainMenu"));  // destroys the interstitial and joins its thread
  frames(3);
  EXPECT_FALSE(logged("HandleAdClosed event received"));
}

}  // namespace
}  // namespace wr::test
