// The managers the menus and the loading screen will carry, each written here as the rows of
// its rules on top of the shared core, with its screen's partners replaced by a list of what the
// screen did. Played against the scriptable ad clients, they walk the paths each screen must
// take: what is shown, and when the screen goes on.
#include <gtest/gtest.h>

#include <functional>

#include "ads/interstitial_manager.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr::test {
namespace {

using enum AdStep;
using Did = std::vector<std::string>;  // what the screen did, in order

// The rows the five members of the family share.
InterstitialRules family(std::vector<AdStartStep> startUp) {
  InterstitialRules r;
  r.startUp = std::move(startUp);
  r.adMobFailedToLoad = {Release};
  r.adMobClosed = {Log, Release};
  r.adMobLeftApplication = {Log, Release};
  r.audienceLoaded = {Log, MarkLoaded};
  r.audienceFailed = {Log, Release};
  r.audienceImpression = {Log};
  r.audienceClicked = {Log, Release};
  r.audienceClosed = {Log, Release};
  return r;
}
constexpr AdStartStep wait(double s) { return {AdStartStep::Wait, s}; }
constexpr AdStartStep kInit{AdStartStep::Initialize}, kRequest{AdStartStep::RequestAdMob}, kLoad{AdStartStep::LoadAudience};

class ScreenAds : public InterstitialManager {
 public:
  using InterstitialManager::InterstitialManager;
  Did* did = nullptr;
  void screen(const std::string& action) { did->push_back(action); }
};

// Main menu, both networks: the button's own action follows at once, under the advert.
class MainMenuAds : public ScreenAds {
 public:
  static InterstitialRules rules() {
    auto r = family({wait(0.1), kInit, kRequest, kLoad});
    r.audienceFailed = {Log, Release, ShowAdMob};
    r.audienceMissing = WhenNothingShown::ShowAdMob;
    return r;
  }
  MainMenuAds() : ScreenAds(rules()) {}
  void PlayButtonAd() { ShowInterstitial(), screen("StartRace"); }
  void OptionsButtonAd() { ShowInterstitial(), screen("OptionsMenuOpen"); }
  void QuitButtonAd() { ShowInterstitial(), screen("QuitGame"); }
};

class MainMenuAdsNoFB : public ScreenAds {
 public:
  static InterstitialRules rules() {
    auto r = family({kInit, wait(0.5), kRequest});
    r.readsAudienceKeys = false;
    return r;
  }
  MainMenuAdsNoFB() : ScreenAds(rules()) {}
  void PlayButtonAd() { AdMobInterstitial(), screen("StartRace"); }
  void OptionsButtonAd() { AdMobInterstitial(), screen("OptionsMenuOpen"); }
  void QuitButtonAd() { AdMobInterstitial(), screen("QuitGame"); }
};

// Level selection: the navigation waits for the advert to close, or goes on when none is shown.
template <bool kWithAudience> class SelectLevelAdsT : public ScreenAds {
 public:
  static InterstitialRules rules() {
    auto r = kWithAudience ? family({wait(0.1), kInit, kRequest, kLoad}) : family({wait(0.1), kInit, kRequest});
    r.readsAudienceKeys = kWithAudience;
    r.adMobClosed = {Log, GoOn, Release};
    r.audienceFailed = {Log, ShowAdMob, Release};
    r.audienceClosed = {Log, GoOn, Release};
    r.adMobMissing = WhenNothingShown::GoOn;
    r.audienceMissing = WhenNothingShown::ShowAdMob;
    return r;
  }
  SelectLevelAdsT() : ScreenAds(rules()) {}
  bool playGame = true;
  void PlayButtonAd() { playGame = true, AdMobInterstitial(); }
  void MainMenuButtonAd() { playGame = false, AdMobInterstitial(); }

 protected:
  void goOn() override { screen(playGame ? "StartRace" : "ReturnToMainMenu"); }
};
using SelectLevelAds = SelectLevelAdsT<true>;
using SelectLevelAdsNoFB = SelectLevelAdsT<false>;

// The loading screen's pair: AdMob in one component, the Audience Network in the other, both
// leaving for the main menu. Their identifiers come from the loading screen, not the store.
class FacebookAds : public ScreenAds {
 public:
  static InterstitialRules rules() {
    auto r = family({});
    r.audienceFailed = {Log, GoOn, Release};
    r.audienceClicked = {Log, GoOn, Release};
    r.audienceClosed = {Log, GoOn, Release};
    r.audienceMissing = WhenNothingShown::GoOn;
    return r;
  }
  FacebookAds() : ScreenAds(rules()) {}

 protected:
  void readIdentifiers() override { facebookInterstitial1 = "loading-placement"; }
  void goOn() override { screen("LoadMainMenu"); }
};

class GoogleAds : public ScreenAds {
 public:
  static InterstitialRules rules() {
    auto r = family({});
    r.adMobFailedToLoad = {Log, ShowAudience, Release};
    r.adMobOpened = {Log};
    r.adMobClosed = {Log, {Log, "Cargando Menú Principal..."}, GoOn, Release};
    return r;
  }
  GoogleAds() : ScreenAds(rules()) {}
  // At four seconds of the loading label.
  void FirstInterstitial() {
    if (interstitialAdMob && interstitialAdMob->IsLoaded()) {
      interstitialAdMob->Show();
      log("Cargamos menú principal mientras se muestra el Interstitial de AdMob");
    } else {
      audienceHost->LoadInterstitial();
    }
  }

 protected:
  void readIdentifiers() override {
    googleAdsID = "loading-app";
    googleInterstitial1 = "loading-unit";
  }
  void goOn() override { screen("LoadMainMenu"); }
};

class InterstitialManagerTest : public ::testing::Test {
 public:
  InterstitialManagerTest() : scene(&env.emptyScene()) {
    PreferenceStore& p = env.prefs();
    for (const char* key : {"GoogleAdsID", "GoogleInterstitial1", "GoogleInterstitial2", "FacebookAdsID", "FacebookInterstitial1",
                            "FacebookInterstitial2"})
      p.setString(key, std::string("id-") + key);
    env.engine().log().addSink([this](const LogLine& l) {
      if (l.tag != "Ads") lines.push_back(l.text);
    });
  }
  // A new visit: a new scene, and the fake's lists start afresh.
  void fresh() {
    scene = &env.emptyScene();
    fake.admobClient = {};
    fake.audienceClient = {};
    did.clear();
  }
  template <class T> T& add(const std::string& name) {
    T& m = scene->createObject(name).addComponent<T>();
    m.did = &did;
    return m;
  }
  // The start-up has run: everything the member requests is requested.
  template <class T> T& started() {
    T& m = add<T>("Ads");
    env.runReal(1);
    return m;
  }
  ads::FakeAdMobInterstitial& admob() { return *fake.admobClient.created.at(0); }
  ads::FakeAudienceInterstitial& audience() { return *fake.audienceClient.created.at(0); }
  // Scripted AdMob events reach the manager at the next frame tick.
  void deliver(ads::FakeAdMobInterstitial& a) {
    a.flush();
    env.frames(1);
  }
  bool logged(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }

  EngineFixture env;
  Scene* scene;
  ads::FakeAdBackend fake;
  ads::ScopedAdBackend useFake{fake};
  Did did;
  std::vector<std::string> lines;
};

TEST_F(InterstitialManagerTest, EachMemberRequestsWhatItsStartUpSaysOncePerVisit) {
  struct Case {
    const char* member;
    std::function<InterstitialManager&(InterstitialManagerTest&)> make;
    double requestedAt;  // game seconds
    bool loadsAudience, readsAudienceKeys;
  };
  const Case cases[] = {
      {"MainMenuAds", [](InterstitialManagerTest& t) -> InterstitialManager& { return t.add<MainMenuAds>("Ads"); }, 0.1, true, true},
      {"MainMenuAdsNoFB", [](InterstitialManagerTest& t) -> InterstitialManager& { return t.add<MainMenuAdsNoFB>("Ads"); }, 0.5, false, false},
      {"SelectLevelAds", [](InterstitialManagerTest& t) -> InterstitialManager& { return t.add<SelectLevelAds>("Ads"); }, 0.1, true, true},
      {"SelectLevelAdsNoFB", [](InterstitialManagerTest& t) -> InterstitialManager& { return t.add<SelectLevelAdsNoFB>("Ads"); }, 0.1, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    fresh();
    InterstitialManager& m = c.make(*this);
    const double start = env.engine().time().time;
    ASSERT_TRUE([&] {
      for (int i = 0; i < 120 && fake.admobClient.created.empty(); ++i) env.frames(1);
      return !fake.admobClient.created.empty();
    }());
    EXPECT_NEAR(env.engine().time().time - start, c.requestedAt, 0.02);
    EXPECT_EQ(fake.admobClient.initialized, std::vector<std::string>{"id-GoogleAdsID"});
    EXPECT_EQ(admob().unitId, "id-GoogleInterstitial1");
    EXPECT_EQ(admob().loadRequests, 1);
    EXPECT_EQ(m.facebookInterstitial1, c.readsAudienceKeys ? "id-FacebookInterstitial1" : "");
    ASSERT_EQ(fake.audienceClient.created.size(), c.loadsAudience ? 1u : 0u);
    if (c.loadsAudience) {
      EXPECT_EQ(audience().placementId, "id-FacebookInterstitial1");
      EXPECT_EQ(audience().registered, &m.object());
    }
    // After both failed, nothing is requested again in this visit, whatever is called.
    admob().failToLoad("No fill");
    deliver(admob());
    if (c.loadsAudience) audience().fail("No fill");
    env.frames(1);
    m.RequestInterstitial();
    if (c.loadsAudience) m.LoadInterstitial();
    env.runReal(2);
    EXPECT_EQ(fake.admobClient.created.size(), 1u);
    EXPECT_EQ(fake.audienceClient.created.size(), c.loadsAudience ? 1u : 0u);
  }
}

// Level selection goes on at once when nothing can be shown, and only at the closed event when
// an AdMob interstitial is on screen.
TEST_F(InterstitialManagerTest, LevelSelectionGoesOnAtOnceOrWhenTheAdvertCloses) {
  struct Case {
    const char* name;
    bool created, loaded, failed;
    bool play;
  };
  const Case cases[] = {
      {"before the interstitial is created", false, false, false, true},
      {"nothing loaded yet", true, false, false, true},
      {"nothing loaded yet, main menu", true, false, false, false},
      {"AdMob failed", true, false, true, true},
      {"AdMob loaded", true, true, false, true},
      {"AdMob loaded, main menu", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    auto& m = add<SelectLevelAdsNoFB>("SelectLevel");
    env.frames(1);
    if (c.created) {
      env.runReal(0.2);
      if (c.loaded) admob().load();
      if (c.failed) admob().failToLoad("No fill");
      deliver(admob());
    } else {
      ASSERT_TRUE(fake.admobClient.created.empty());
    }
    c.play ? m.PlayButtonAd() : m.MainMenuButtonAd();
    const Did wentOn{c.play ? "StartRace" : "ReturnToMainMenu"};
    if (!c.loaded) {
      EXPECT_EQ(did, wentOn);
    } else {
      EXPECT_EQ(admob().shown, 1);
      EXPECT_TRUE(did.empty());
      admob().open();
      deliver(admob());
      EXPECT_TRUE(did.empty());
      // Back from the advertiser: the closed event follows the leaving in the same hand-over.
      admob().leaveApplication();
      admob().close();
      deliver(admob());
      EXPECT_EQ(did, wentOn);
      EXPECT_TRUE(admob().destroyed);
    }
  }
}

TEST_F(InterstitialManagerTest, SelectLevelAdsFallsBackToAdMobWhenTheAudienceNetworkFails) {
  auto& m = started<SelectLevelAds>();
  admob().load();
  deliver(admob());
  audience().fail("timeout");
  env.frames(1);
  EXPECT_TRUE(logged("Interstitial ad failed to load with error: timeout"));
  EXPECT_EQ(admob().shown, 1);  // at that moment, since it is loaded
  EXPECT_TRUE(audience().disposed);
  EXPECT_TRUE(did.empty());
  admob().close();
  deliver(admob());
  EXPECT_EQ(did, Did{"StartRace"});
  // Once the advert closed, the buttons go on at once.
  m.MainMenuButtonAd();
  EXPECT_EQ(did, (Did{"StartRace", "ReturnToMainMenu"}));
}

TEST_F(InterstitialManagerTest, TheMainMenuShowsTheAudienceNetworkFirstAndGoesOnUnderneath) {
  auto& m = started<MainMenuAds>();
  admob().load();
  deliver(admob());
  audience().load();
  env.frames(1);
  EXPECT_TRUE(m.isLoaded);
  m.PlayButtonAd();
  EXPECT_EQ(audience().shown, 1);
  EXPECT_EQ(admob().shown, 0);
  EXPECT_EQ(did, Did{"StartRace"});
  // The next button finds the Audience Network spent and falls back to AdMob.
  m.OptionsButtonAd();
  EXPECT_TRUE(logged("Interstitial Ad not loaded!"));
  EXPECT_EQ(admob().shown, 1);
  EXPECT_EQ(did, (Did{"StartRace", "OptionsMenuOpen"}));
}

TEST_F(InterstitialManagerTest, MainMenuAdsDropsAFailedAdMobSilentlyAndShowsItWhenTheAudienceNetworkFails) {
  struct Case {
    bool admobLoaded;
    int admobShown;
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.admobLoaded);
    fresh();
    auto& m = started<MainMenuAds>();
    if (c.admobLoaded)
      admob().load();
    else
      admob().failToLoad("No fill");
    deliver(admob());
    EXPECT_EQ(admob().destroyed, !c.admobLoaded);
    audience().fail("no network");
    env.frames(1);
    EXPECT_EQ(admob().shown, c.admobShown);
    EXPECT_TRUE(did.empty());
    m.QuitButtonAd();
    EXPECT_EQ(did, Did{"QuitGame"});
  }
}

TEST_F(InterstitialManagerTest, TheLoadingScreenLeavesForTheMainMenuOnEachPath) {
  struct Case {
    const char* name;
    std::function<void(InterstitialManagerTest&, GoogleAds&)> play;
    Did before, after;  // what the screen did before and after the advert's end
  };
  auto pair = [](InterstitialManagerTest& t) -> GoogleAds& {
    auto& facebook = t.add<FacebookAds>("FacebookAds");
    auto& google = t.add<GoogleAds>("GoogleAds");
    google.audienceHost = &facebook;
    t.env.frames(1);
    // The loading screen's own begin.
    google.AdMobInitialize();
    google.RequestInterstitial();
    return google;
  };
  {
    SCOPED_TRACE("no network: AdMob fails before four seconds");
    pair(*this);
    admob().failToLoad("No fill");
    deliver(admob());
    EXPECT_TRUE(logged("HandleFailedToReceiveAd event received with message: No fill"));
    EXPECT_TRUE(logged("Interstitial Ad not loaded!"));
    EXPECT_EQ(did, Did{"LoadMainMenu"});
    EXPECT_TRUE(admob().destroyed);
  }
  {
    SCOPED_TRACE("AdMob ready at four seconds");
    fresh();
    GoogleAds& g = pair(*this);
    EXPECT_EQ(admob().unitId, "loading-unit");
    admob().load();
    deliver(admob());
    g.FirstInterstitial();
    EXPECT_EQ(admob().shown, 1);
    admob().open();
    deliver(admob());
    EXPECT_TRUE(logged("HandleAdOpened event received"));
    admob().close();
    deliver(admob());
    EXPECT_EQ(did, Did{"LoadMainMenu"});
    EXPECT_TRUE(logged("Cargando Menú Principal..."));
    EXPECT_TRUE(admob().destroyed);
  }
  {
    SCOPED_TRACE("following the AdMob advert does not leave the loading screen by itself");
    fresh();
    GoogleAds& g = pair(*this);
    admob().load();
    deliver(admob());
    g.FirstInterstitial();
    admob().open();
    admob().leaveApplication();
    deliver(admob());
    EXPECT_TRUE(logged("HandleAdLeavingApplication event received"));
    EXPECT_TRUE(did.empty());
  }
  {
    SCOPED_TRACE("AdMob still loading at four seconds, then fails after the Audience Network loaded");
    fresh();
    GoogleAds& g = pair(*this);
    g.FirstInterstitial();
    ASSERT_EQ(fake.audienceClient.created.size(), 1u);
    EXPECT_EQ(audience().placementId, "loading-placement");
    audience().load();
    env.frames(1);
    admob().failToLoad("No fill");
    deliver(admob());
    EXPECT_EQ(audience().shown, 1);
    EXPECT_TRUE(did.empty());
    audience().click();
    env.frames(1);
    EXPECT_EQ(did, Did{"LoadMainMenu"});
  }
}

}  // namespace
}  // namespace wr::test
