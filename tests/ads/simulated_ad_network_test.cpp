// The game's simulated ad network: fill, latency and the interstitial drawn with our UI. The
// AdMob-like client reports from its own thread, but only when the engine's real-time clock
// makes an event due, and the frame waits for it; so every expectation here holds right after
// the frame that made the event due, without sleeping or polling the wall clock.
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ads/ad_activity.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/main_thread_queue.h"
#include "platform/ui/button.h"
#include "support/engine_fixture.h"

namespace wr::test {
namespace {

ads::SimulatedAdSettings settings(double fillRate, double latencySeconds) {
  ads::SimulatedAdSettings s;
  s.fillRate = fillRate;
  s.latencySeconds = latencySeconds;
  return s;
}

// What one AdMob interstitial reported, in order. Written on the client's thread, read on the
// main thread after the frame that waited for it.
struct Recorded {
  std::mutex mutex;
  std::vector<std::string> events;
  bool offMainThread = false;
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return events;
  }
  int count(const std::string& e) {
    auto s = seen();
    return static_cast<int>(std::count(s.begin(), s.end(), e));
  }
};

class SimulatedAdNetworkTest : public ::testing::Test {
 protected:
  SimulatedAdNetworkTest() : scene(env.emptyScene()) {}
  std::unique_ptr<ads::AdMobInterstitial> request(ads::SimulatedAdNetwork& net, Recorded& r, const std::string& unit = "unit") {
    auto ad = net.admob().CreateInterstitial(unit);
    const auto main = std::this_thread::get_id();
    auto note = [&r, main](std::string e) {
      std::lock_guard lock(r.mutex);
      if (std::this_thread::get_id() != main) r.offMainThread = true;
      r.events.push_back(std::move(e));
    };
    ad->OnAdLoaded([note] { note("loaded"); });
    ad->OnAdFailedToLoad([note](const std::string& message) { note("failed: " + message); });
    ad->OnAdOpening([note] { note("opened"); });
    ad->OnAdClosed([note] { note("closed"); });
    ad->OnAdLeavingApplication([note] { note("left"); });
    ad->LoadAd(ads::AdRequest::Default());
    return ad;
  }
  Button& button(const std::string& path) { return *scene.findByPath(path)->getComponent<Button>(); }
  void click(const std::string& path) {
    Button& b = button(path);
    b.pressFromPlayer();
    b.releaseFromPlayer();
  }
  EngineFixture env;
  Scene& scene;
};

TEST_F(SimulatedAdNetworkTest, AdMobAnswersAfterTheLatencyOnTheEnginesRealClockFromItsOwnThread) {
  // Real time, not game time: a paused game still gets its advert.
  env.engine().setTimeScale(0);
  for (double fill : {0.0, 1.0}) {
    SCOPED_TRACE(fill);
    ads::SimulatedAdNetwork net(env.engine(), settings(fill, 0.5));
    Recorded r;
    auto ad = request(net, r);
    env.runReal(0.45);
    EXPECT_TRUE(r.seen().empty());
    EXPECT_FALSE(ad->IsLoaded());
    env.runReal(0.06);
    EXPECT_EQ(r.seen(), std::vector<std::string>{fill > 0 ? "loaded" : "failed: No fill"});
    EXPECT_TRUE(r.offMainThread);
    EXPECT_EQ(ad->IsLoaded(), fill > 0);
  }
}

TEST_F(SimulatedAdNetworkTest, AShownAdvertOpensAtTheNextFrameAndClosesWithItsCloseButton) {
  ads::SimulatedAdNetwork net(env.engine(), settings(1, 0.01));
  Recorded r;
  auto ad = request(net, r);
  env.frames(2);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  ASSERT_NE(scene.find("SimulatedInterstitial"), nullptr);
  EXPECT_EQ(r.count("opened"), 0);
  env.frames(1);
  EXPECT_EQ(r.count("opened"), 1);
  click("SimulatedInterstitial/AdCloseButton");
  EXPECT_EQ(scene.find("SimulatedInterstitial"), nullptr);
  env.frames(1);
  EXPECT_EQ(r.seen(), (std::vector<std::string>{"loaded", "opened", "closed"}));
  EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(SimulatedAdNetworkTest, AClickThroughLeavesTheApplicationThenCloses) {
  ads::SimulatedAdNetwork net(env.engine(), settings(1, 0));
  Recorded r;
  auto ad = request(net, r);
  env.frames(1);
  ad->Show();
  env.frames(1);
  click("SimulatedInterstitial/AdClickThrough");
  env.frames(1);
  EXPECT_EQ(r.seen(), (std::vector<std::string>{"loaded", "opened", "left", "closed"}));
}

TEST_F(SimulatedAdNetworkTest, DestroyingHidesTheAdvertAndSilencesTheEvents) {
  ads::SimulatedAdNetwork net(env.engine(), settings(1, 0));
  Recorded r;
  auto ad = request(net, r);
  env.frames(1);
  ad->Show();
  click("SimulatedInterstitial/AdCloseButton");  // its closed event is due at the next frame
  ad->Destroy();
  EXPECT_EQ(scene.find("SimulatedInterstitial"), nullptr);
  EXPECT_FALSE(ad->IsLoaded());
  env.frames(3);
  EXPECT_EQ(r.seen(), std::vector<std::string>{"loaded"});
  // A second request of a destroyed interstitial goes nowhere either.
  ad->LoadAd(ads::AdRequest::Default());
  env.runReal(0.1);
  EXPECT_EQ(r.seen(), std::vector<std::string>{"loaded"});
  ad.reset();
  env.frames(1);
}

TEST_F(SimulatedAdNetworkTest, AnInterstitialDroppedBeforeItsEventIsDueReportsNothing) {
  ads::SimulatedAdNetwork net(env.engine(), settings(1, 0.2));
  Recorded r;
  auto ad = request(net, r);
  env.frames(1);
  ad.reset();  // joins the client's thread while its load is still pending
  env.runReal(0.5);
  EXPECT_TRUE(r.seen().empty());
}

// The game's network lives for the process and is kept while the engine it was made for is
// (one at the same address counts as the same): a request queued just before an engine went
// away must not leave the next engine's requests unanswered.
TEST(SimulatedAdNetworkTestAcrossEngines, ANetworkOutlivingItsEngineStillAnswersTheNext) {
  ads::configureSimulatedAds(settings(1, 0));
  std::optional<EngineFixture> env;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    env.emplace();
    env->emptyScene();
    Recorded r;
    auto ad = ads::adBackend(env->engine()).admob().CreateInterstitial("unit");
    ad->OnAdLoaded([&r] {
      std::lock_guard lock(r.mutex);
      r.events.push_back("loaded");
    });
    ad->LoadAd(ads::AdRequest::Default());
    env->frames(1);
    EXPECT_EQ(r.seen(), std::vector<std::string>{"loaded"});
    ad->LoadAd(ads::AdRequest::Default());  // still due when the engine goes
    ad.reset();
    env.reset();
  }
  ads::configureSimulatedAds(ads::SimulatedAdSettings::fromEnvironment());
}

// Two interstitials' threads answer in the same frame: what their handlers hand over to the
// main thread lands in due order, request order for equal due times, every time.
TEST_F(SimulatedAdNetworkTest, HandOversFromSeveralClientThreadsLandInDueOrder) {
  ads::SimulatedAdNetwork net(env.engine(), settings(1, 0.1));
  MainThreadQueue handedOver;
  std::vector<std::string> order;
  std::vector<std::unique_ptr<ads::AdMobInterstitial>> ads;
  std::vector<std::string> expected;
  for (int i = 0; i < 16; ++i) {
    auto ad = net.admob().CreateInterstitial("unit-" + std::to_string(i));
    const std::string name = "ad" + std::to_string(i);
    ad->OnAdLoaded([&handedOver, &order, name] { handedOver.post([&order, name] { order.push_back(name); }); });
    ad->LoadAd(ads::AdRequest::Default());
    ads.push_back(std::move(ad));
    expected.push_back(name);
    if (i == 7) env.frames(1);  // the second half is due a frame later
  }
  env.runReal(0.1);
  handedOver.drain();
  EXPECT_EQ(order, expected);
}

TEST_F(SimulatedAdNetworkTest, EmptyIdentifiersAreRefusedWithAFailedLoad) {
  ads::SimulatedAdNetwork net(env.engine(), settings(1, 0.5));
  Recorded r;
  auto ad = request(net, r, "");
  env.frames(1);  // at once, not after the latency
  EXPECT_EQ(r.seen(), std::vector<std::string>{"failed: Invalid request: the ad unit ID is empty"});
  EXPECT_FALSE(ad->IsLoaded());

  SceneObject& owner = scene.createObject("Ads");
  auto fb = net.audienceNetwork().CreateInterstitial("");
  std::string error;
  bool loaded = false;
  fb->InterstitialAdDidLoad = [&] { loaded = true; };
  fb->InterstitialAdDidFailWithError = [&](const std::string& e) { error = e; };
  fb->RegisterForAdActivity(owner);
  fb->LoadAd();
  env.frames(1);
  EXPECT_EQ(error, "Invalid placement: the placement ID is empty");
  env.runReal(1);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(fb->Show());
}

// One network can be made to fail while the other fills; each network's own rate wins over the
// shared one.
TEST_F(SimulatedAdNetworkTest, EachNetworkFillsAtItsOwnRate) {
  struct Case {
    double shared;
    std::optional<double> admob, audience;
    bool admobFills, audienceFills;
  };
  const Case cases[] = {
      {1, 0, std::nullopt, false, true},
      {1, std::nullopt, 0, true, false},
      {0, 1, std::nullopt, true, false},
      {0, std::nullopt, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shared << " " << c.admob.value_or(-1) << " " << c.audience.value_or(-1));
    auto s = settings(c.shared, 0);
    s.admobFillRate = c.admob;
    s.audienceFillRate = c.audience;
    ads::SimulatedAdNetwork net(env.engine(), s);
    Recorded r;
    auto ad = request(net, r);
    SceneObject& owner = scene.createObject("Ads");
    auto fb = net.audienceNetwork().CreateInterstitial("placement");
    int loaded = 0, failed = 0;
    fb->InterstitialAdDidLoad = [&] { ++loaded; };
    fb->InterstitialAdDidFailWithError = [&](const std::string&) { ++failed; };
    fb->RegisterForAdActivity(owner);
    fb->LoadAd();
    env.frames(2);
    EXPECT_EQ(r.seen(), std::vector<std::string>{c.admobFills ? "loaded" : "failed: No fill"});
    EXPECT_EQ(loaded, c.audienceFills ? 1 : 0);
    EXPECT_EQ(failed, c.audienceFills ? 0 : 1);
  }
}

TEST_F(SimulatedAdNetworkTest, FillDecisionsFollowTheSeedAndEachNetworkDrawsAlone) {
  auto draws = [&](std::uint64_t seed, bool interleaveAudience) {
    auto s = settings(0.5, 0);
    s.seed = seed;
    ads::SimulatedAdNetwork net(env.engine(), s);
    std::string admob;
    for (int i = 0; i < 64; ++i) {
      admob += net.fills(ads::SimulatedAdNetwork::Network::AdMob) ? '1' : '0';
      if (interleaveAudience) net.fills(ads::SimulatedAdNetwork::Network::Audience);
    }
    return admob;
  };
  const std::string first = draws(7, false);
  EXPECT_EQ(draws(7, false), first);
  EXPECT_EQ(draws(7, true), first);
  EXPECT_NE(draws(8, false), first);
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_NE(first.find('1'), std::string::npos);
}

TEST_F(SimulatedAdNetworkTest, SettingsComeFromTheEnvironment) {
  struct Case {
    const char *shared, *admob, *audience, *latency;
    double admobFill, audienceFill, latencySeconds;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, 1, 1, 0.5},
      {"0.25", nullptr, nullptr, "0", 0.25, 0.25, 0},
      {"0.25", "1", nullptr, "2", 1, 0.25, 2},
      {"1", "0", "0.75", nullptr, 0, 0.75, 0.5},
      {"7", "-3", "half", "soon", 0, 1, 0.5},  // out of range is clamped, not a number is ignored
  };
  const char* names[] = {"WR_AD_FILL_RATE", "WR_ADMOB_FILL_RATE", "WR_AUDIENCE_FILL_RATE", "WR_AD_LATENCY"};
  for (const Case& c : cases) {
    const char* values[] = {c.shared, c.admob, c.audience, c.latency};
    for (int i = 0; i < 4; ++i) {
      if (values[i])
        ::setenv(names[i], values[i], 1);
      else
        ::unsetenv(names[i]);
    }
    const auto s = ads::SimulatedAdSettings::fromEnvironment();
    SCOPED_TRACE(testing::Message() << (c.shared ? c.shared : "-") << " " << (c.admob ? c.admob : "-"));
    EXPECT_DOUBLE_EQ(s.admobFill(), c.admobFill);
    EXPECT_DOUBLE_EQ(s.audienceFill(), c.audienceFill);
    EXPECT_DOUBLE_EQ(s.latencySeconds, c.latencySeconds);
  }
  for (const char* n : names) ::unsetenv(n);
}

TEST_F(SimulatedAdNetworkTest, AudienceNetworkCallbacksRunInTheOwnersFrameTicksAfterTheLatency) {
  ads::SimulatedAdNetwork net(env.engine(), settings(1, 0.5));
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
  click("SimulatedInterstitial/AdCloseButton");
  EXPECT_EQ(closed, 0);
  env.frames(1);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace wr::test
