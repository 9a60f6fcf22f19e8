// The game's simulated ad network: fill, latency and the interstitial drawn with our UI.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ads/ad_activity.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/ui/button.h"
#include "support/engine_fixture.h"

namespace wr::test {
namespace {

using namespace std::chrono_literals;

struct Recorded {
  std::atomic<int> failed{0}, opened{0}, closed{0}, left{0};
  std::atomic<bool> offMainThread{false};
};

class SimulatedAdNetworkTest : public ::testing::Test {
 protected:
  SimulatedAdNetworkTest() : scene(env.emptyScene()) {}
  std::unique_ptr<ads::AdMobInterstitial> request(ads::SimulatedAdNetwork& net, Recorded& r) {
    auto ad = net.admob().CreateInterstitial("unit");
    const auto main = std::this_thread::get_id();
    auto mark = [&r, main] {
      if (std::this_thread::get_id() != main) r.offMainThread = true;
    };
    ad->OnAdFailedToLoad([&r, mark](const std::string&) { mark(), ++r.failed; });
    ad->OnAdOpening([&r, mark] { mark(), ++r.opened; });
    ad->OnAdClosed([&r, mark] { mark(), ++r.closed; });
    ad->OnAdLeavingApplication([&r, mark] { mark(), ++r.left; });
    ad->LoadAd(ads::AdRequest::Default());
    return ad;
  }
  template <class P> static bool waitFor(P p) {
    for (int i = 0; i < 400 && !p(); ++i) std::this_thread::sleep_for(5ms);
    return p();
  }
  Button& button(const std::string& path) { return *scene.findByPath(path)->getComponent<Button>(); }
  EngineFixture env;
  Scene& scene;
};

TEST_F(SimulatedAdNetworkTest, NoFillFailsFromTheClientsOwnThread) {
  ads::SimulatedAdNetwork net(env.engine(), {.fillRate = 0, .latencySeconds = 0.01});
  Recorded r;
  auto ad = request(net, r);
  ASSERT_TRUE(waitFor([&] { return r.failed == 1; }));
  EXPECT_TRUE(r.offMainThread);
  EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(SimulatedAdNetworkTest, AShownAdvertClosesWithItsCloseButton) {
  ads::SimulatedAdNetwork net(env.engine(), {.fillRate = 1, .latencySeconds = 0.01});
  Recorded r;
  auto ad = request(net, r);
  ASSERT_TRUE(waitFor([&] { return ad->IsLoaded(); }));
  ad->Show();
  ASSERT_NE(scene.find("SimulatedInterstitial"), nullptr);
  ASSERT_TRUE(waitFor([&] { return r.opened == 1; }));
  Button& close = button("SimulatedInterstitial/AdCloseButton");
  close.pressFromPlayer();
  close.releaseFromPlayer();
  EXPECT_EQ(scene.find("SimulatedInterstitial"), nullptr);
  ASSERT_TRUE(waitFor([&] { return r.closed == 1; }));
  EXPECT_EQ(r.left, 0);
  EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(SimulatedAdNetworkTest, AClickThroughLeavesTheApplicationThenCloses) {
  ads::SimulatedAdNetwork net(env.engine(), {.fillRate = 1, .latencySeconds = 0});
  Recorded r;
  auto ad = request(net, r);
  ASSERT_TRUE(waitFor([&] { return ad->IsLoaded(); }));
  ad->Show();
  Button& advert = button("SimulatedInterstitial/AdClickThrough");
  advert.pressFromPlayer();
  advert.releaseFromPlayer();
  ASSERT_TRUE(waitFor([&] { return r.closed == 1; }));
  EXPECT_EQ(r.left, 1);
}

TEST_F(SimulatedAdNetworkTest, DestroyingHidesTheAdvertAndSilencesTheEvents) {
  ads::SimulatedAdNetwork net(env.engine(), {.fillRate = 1, .latencySeconds = 0});
  Recorded r;
  auto ad = request(net, r);
  ASSERT_TRUE(waitFor([&] { return ad->IsLoaded(); }));
  ad->Show();
  ad->Destroy();
  EXPECT_EQ(scene.find("SimulatedInterstitial"), nullptr);
  EXPECT_FALSE(ad->IsLoaded());
  std::this_thread::sleep_for(20ms);
  ad.reset();
  EXPECT_EQ(r.closed, 0);
}

TEST_F(SimulatedAdNetworkTest, AudienceNetworkCallbacksRunInTheOwnersFrameTicksAfterTheLatency) {
  ads::SimulatedAdNetwork net(env.engine(), {.fillRate = 1, .latencySeconds = 0.5});
  SceneObject& owner = scene.createObject("Ads");
  auto ad = net.audienceNetwork().CreateInterstitial("placement");
  int loaded = 0, impressions = 0, closed = 0;
  ad->InterstitialAdDidLoad = [&] { ++loaded; };
  ad->InterstitialAdWillLogImpression = [&] { ++impressions; };
  ad->InterstitialAdDidClose = [&] { ++closed; };
  ad->RegisterForAdActivity(owner);
  ad->LoadAd();
  env.runReal(0.45);
  EXPECT_EQ(loaded, 0);
  env.runReal(0.1);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(ad->Show());
  env.frames(1);
  EXPECT_EQ(impressions, 1);
  Button& close = button("SimulatedInterstitial/AdCloseButton");
  close.pressFromPlayer();
  close.releaseFromPlayer();
  EXPECT_EQ(closed, 0);
  env.frames(1);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace wr::test
