// The managers the menus and the loading screen carry, played against the scriptable ad
// clients: what each requests, what is shown, and when the screen goes on. The real classes
// run with their real partners; only level selection's last step (which scene it loads) is
// recorded instead of taken, so that one visit can go on more than once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ads/facebook_ads.h"
#include "ads/google_ads.h"
#include "ads/main_menu_ads.h"
#include "ads/main_menu_ads_no_fb.h"
#include "ads/select_level_ads.h"
#include "ads/select_level_ads_no_fb.h"
#include "frontend/loading_ads.h"
#include "frontend/main_menu_controller.h"
#include "game/game_components.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text_label.h"
#include "platform/ui/toggle.h"
#include "race/game_controller.h"
#include "support/engine_fixture.h"

namespace wr::test {
namespace {

using Did = std::vector<std::string>;  // what the screen did, in order

// Level selection's managers with the scene load they would request written down instead.
template <class Real> class Recording : public Real {
 public:
  Did* did = nullptr;

 protected:
  void goOn() override { did->push_back(this->playGame ? "StartRace" : "ReturnToMainMenu"); }
};
using RecordingSelectLevelAds = Recording<SelectLevelAds>;
using RecordingSelectLevelAdsNoFB = Recording<SelectLevelAdsNoFB>;

constexpr const char* kToMainMenu = "Carga de Menú principal en proceso...";

class InterstitialManagerTest : public ::testing::Test {
 public:
  InterstitialManagerTest() : scene(&env.emptyScene()) {
    registerGameComponents();
    PreferenceStore& p = env.prefs();
    for (const char* key : {"GoogleAdsID", "GoogleInterstitial1", "GoogleInterstitial2", "FacebookAdsID", "FacebookInterstitial1",
                            "FacebookInterstitial2"})
      p.setString(key, std::string("id-") + key);
    env.engine().log().addSink([this](const LogLine& l) {
      if (l.tag != "Ads") lines.push_back(l.text);
    });
    env.engine().addSceneLoadedListener([this](Scene& s) { loaded.push_back(s.name()); });
  }
  // A new visit: a new scene, and the fake's lists start afresh.
  void fresh(const std::string& name = "Test") {
    scene = &env.emptyScene(name);
    fake.admobClient = {};
    fake.audienceClient = {};
    did.clear();
    lines.clear();
    loaded.clear();
  }
  template <class T> T& add(const std::string& name) {
    T& m = scene->createObject(name).addComponent<T>();
    if constexpr (requires { m.did; }) m.did = &did;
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
  int count(const std::string& text) const { return static_cast<int>(std::count(lines.begin(), lines.end(), text)); }

  EngineFixture env;
  Scene* scene;
  ads::FakeAdBackend fake;
  ads::ScopedAdBackend useFake{fake};
  Did did;
  std::vector<std::string> lines, loaded;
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
      {"SelectLevelAds", [](InterstitialManagerTest& t) -> InterstitialManager& { return t.add<RecordingSelectLevelAds>("Ads"); }, 0.1, true,
       true},
      {"SelectLevelAdsNoFB", [](InterstitialManagerTest& t) -> InterstitialManager& { return t.add<RecordingSelectLevelAdsNoFB>("Ads"); },
       0.1, false, false},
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
    auto& m = add<RecordingSelectLevelAdsNoFB>("SelectLevel");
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
  auto& m = started<RecordingSelectLevelAds>();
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

// The AdMob client's thread may still be reporting when the player has already moved on: what
// it reports for a scene that is gone reaches nothing, with the fake's own thread and with the
// game's simulated network alike.
TEST_F(InterstitialManagerTest, AdMobEventsArrivingAfterTheirSceneWasReplacedReachNothing) {
  const std::function<void(InterstitialManagerTest&)> members[] = {
      [](InterstitialManagerTest& t) { t.add<MainMenuAds>("Ads"); },
      [](InterstitialManagerTest& t) { t.add<RecordingSelectLevelAdsNoFB>("Ads"); },
      [](InterstitialManagerTest& t) {
        SceneObject& ads = t.scene->createObject("LoadingAdverts");
        ads.addComponent<GoogleAds>();
        ads.addComponent<FacebookAds>();
        t.scene->createObject("LoadingScreen").addComponent<LoadingAds>();
      },
  };
  for (const auto& member : members) {
    fresh();
    member(*this);
    env.runReal(1);
    ASSERT_EQ(fake.admobClient.created.size(), 1u);
    // Fired on the fake's thread while the main thread replaces the scene.
    admob().load();
    admob().open();
    admob().close();
    fresh();
    env.frames(3);
    EXPECT_FALSE(logged("HandleAdClosed event received"));
    EXPECT_TRUE(did.empty());
  }
  {
    SCOPED_TRACE("the simulated network");
    ads::SimulatedAdSettings quick;
    quick.latencySeconds = 0.05;
    quick.fillRate = 0;
    ads::SimulatedAdNetwork net(env.engine(), quick);
    ads::setAdBackend(&net);
    fresh();
    add<RecordingSelectLevelAdsNoFB>("Ads");
    env.runReal(0.12);  // requested at 0.1 s, answered at 0.15 s
    fresh();
    env.runReal(1);
    ads::setAdBackend(&fake);
    EXPECT_TRUE(did.empty());
    EXPECT_FALSE(logged("HandleFailedToReceiveAd event received with message: No fill"));
  }
}

// The main menu with its real partners: Play loads level selection (the next scene in build
// order), Options opens the panel, Quit the dialog.
class MainMenuAdsTest : public InterstitialManagerTest {
 public:
  MainMenuAdsTest() {
    env.engine().setBuildOrder({{"MainMenu", "../tests/data/flow/menu.json"}, {"LevelSelection", "../tests/data/flow/next.json"}});
  }
  template <class T> T& menu() {
    fresh("MainMenu");
    SceneObject& ui = scene->createObject("UI");
    options = &scene->createObject("OptionsPanel", &ui);
    quit = &scene->createObject("QuitMenu", &ui);
    quit->setActive(false);
    auto& game = ui.addComponent<GameController>();
    game.quitMenu = quit;
    // The options panel's switches, which the game controller must have.
    for (Toggle** toggle : {&game.soundToggle, &game.lowQualityToggle, &game.medQualityToggle, &game.hiQualityToggle,
                            &game.wheelControlToggle, &game.arrowControlToggle})
      *toggle = &scene->createObject("Toggle", options).addComponent<Toggle>();
    auto& menu = ui.addComponent<MainMenuController>();
    menu.optionsMenu = options;
    menu.carSelection = &scene->createObject("Garage", &ui);
    menu.coinsText = &scene->createObject("CreditsLabel", &ui).addComponent<TextLabel>();
    menu.mainMenu = &ui.addComponent<CanvasGroup>();
    return started<T>();
  }
  SceneObject* options = nullptr;
  SceneObject* quit = nullptr;
};

TEST_F(MainMenuAdsTest, TheMainMenuShowsTheAudienceNetworkFirstAndGoesOnUnderneath) {
  auto& m = menu<MainMenuAds>();
  admob().load();
  deliver(admob());
  audience().load();
  env.frames(1);
  EXPECT_TRUE(m.isLoaded);
  EXPECT_FALSE(options->activeSelf());
  m.PlayButtonAd();
  EXPECT_EQ(audience().shown, 1);
  EXPECT_EQ(admob().shown, 0);
  // The next button finds the Audience Network spent and falls back to AdMob.
  m.OptionsButtonAd();
  EXPECT_TRUE(logged("Interstitial Ad not loaded!"));
  EXPECT_EQ(admob().shown, 1);
  EXPECT_TRUE(options->activeSelf());
  // Play's scene load lands at the end of the frame, under the advert.
  EXPECT_TRUE(loaded.empty());
  env.frames(1);
  EXPECT_EQ(loaded, Did{"LevelSelection"});
}

TEST_F(MainMenuAdsTest, MainMenuAdsDropsAFailedAdMobSilentlyAndShowsItWhenTheAudienceNetworkFails) {
  struct Case {
    bool admobLoaded;
    int admobShown;
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.admobLoaded);
    auto& m = menu<MainMenuAds>();
    if (c.admobLoaded)
      admob().load();
    else
      admob().failToLoad("No fill");
    deliver(admob());
    EXPECT_EQ(admob().destroyed, !c.admobLoaded);
    audience().fail("no network");
    env.frames(1);
    EXPECT_EQ(admob().shown, c.admobShown);
    EXPECT_FALSE(quit->activeSelf());
    m.QuitButtonAd();
    EXPECT_TRUE(quit->activeSelf());
  }
}

TEST_F(MainMenuAdsTest, WithoutTheAudienceNetworkTheButtonsShowAdMobWhenLoadedAndActAtOnce) {
  for (bool loadedAdMob : {false, true}) {
    SCOPED_TRACE(loadedAdMob);
    auto& m = menu<MainMenuAdsNoFB>();
    if (loadedAdMob) {
      admob().load();
      deliver(admob());
    }
    m.OptionsButtonAd();
    EXPECT_EQ(admob().shown, loadedAdMob ? 1 : 0);
    EXPECT_TRUE(options->activeSelf());
    EXPECT_TRUE(fake.audienceClient.created.empty());
    EXPECT_FALSE(logged("Interstitial Ad not loaded!"));
  }
}

// The loading scene's pair with the real loading screen, as the scene orders them. Leaving is
// counted by LoadingAds's own log line; the build order holds no menu, so the scene stays and
// the test can follow a path to its end.
class LoadingScreenAdsTest : public InterstitialManagerTest {
 public:
  void loadingScene() {
    fresh();
    env.engine().setBuildOrder({});
    SceneObject& ads = scene->createObject("LoadingAdverts");
    google = &ads.addComponent<GoogleAds>();
    facebook = &ads.addComponent<FacebookAds>();
    loading = &scene->createObject("LoadingScreen").addComponent<LoadingAds>();
    env.frames(1);
  }
  // Up to the moment the label has run its four seconds.
  void toFourSeconds() {
    while (!fourSecondsPassed()) env.frames(1);
  }
  // The label's timer starts from the first frame and goes back to 0 at four seconds.
  bool fourSecondsPassed() { return loading->timer == 0 && env.engine().time().time > 1; }
  int leaves() const { return count(kToMainMenu); }

  GoogleAds* google = nullptr;
  FacebookAds* facebook = nullptr;
  LoadingAds* loading = nullptr;
};

TEST_F(LoadingScreenAdsTest, TheIdentifiersComeFromTheLoadingScreenAndTheRequestGoesOutAtItsBegin) {
  loadingScene();
  ASSERT_EQ(fake.admobClient.created.size(), 1u);
  EXPECT_EQ(fake.admobClient.initialized, std::vector<std::string>{"id-GoogleAdsID"});
  EXPECT_EQ(admob().unitId, "id-GoogleInterstitial1");
  EXPECT_EQ(loading->googleInterstitial2, "id-GoogleInterstitial2");
  EXPECT_EQ(loading->facebookAdsID, "id-FacebookAdsID");
  toFourSeconds();
  ASSERT_EQ(fake.audienceClient.created.size(), 1u);
  EXPECT_EQ(audience().placementId, "id-FacebookInterstitial1");
  EXPECT_EQ(audience().registered, &facebook->object());
}

// Every combination of what the two networks do, and when the loading screen leaves. AdMob:
// filled before four seconds, failed before, filled late, failed late, never answers. The
// Audience Network (asked only when AdMob was not ready): fills, fails, never answers.
TEST_F(LoadingScreenAdsTest, TheLoadingScreenAlwaysEndsInTheMainMenu) {
  enum AdMob { ReadyEarly, FailsEarly, ReadyLate, FailsLate, AdMobSilent };
  enum Audience { Fills, Fails, AudienceSilent, NotAsked };
  enum Leaves { AtOnce, WhenAdMobCloses, WhenAudienceEnds, AtTheTimeLimit };
  struct Case {
    const char* name;
    AdMob admob;
    Audience audience;
    Leaves leaves;
  };
  const Case cases[] = {
      {"AdMob ready before four seconds", ReadyEarly, NotAsked, WhenAdMobCloses},
      {"AdMob fails before four seconds", FailsEarly, NotAsked, AtOnce},
      {"AdMob late, the Audience Network fills", ReadyLate, Fills, WhenAudienceEnds},
      {"AdMob late, the Audience Network fails", ReadyLate, Fails, AtOnce},
      {"AdMob late, the Audience Network silent", ReadyLate, AudienceSilent, AtTheTimeLimit},
      {"AdMob fails late, the Audience Network filled", FailsLate, Fills, WhenAudienceEnds},
      {"AdMob fails late, the Audience Network fails", FailsLate, Fails, AtOnce},
      {"AdMob fails late, the Audience Network silent", FailsLate, AudienceSilent, AtOnce},
      {"AdMob silent, the Audience Network fills", AdMobSilent, Fills, WhenAudienceEnds},
      {"AdMob silent, the Audience Network fails", AdMobSilent, Fails, AtOnce},
      {"neither network ever answers", AdMobSilent, AudienceSilent, AtTheTimeLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadingScene();
    if (c.admob == ReadyEarly) admob().load();
    if (c.admob == FailsEarly) admob().failToLoad("No fill");
    deliver(admob());
    if (c.leaves == AtOnce && c.admob == FailsEarly) {
      EXPECT_EQ(leaves(), 1) << "at the failure, while the label still animates";
      EXPECT_TRUE(logged("HandleFailedToReceiveAd event received with message: No fill"));
      EXPECT_TRUE(logged("Interstitial Ad not loaded!"));
      continue;
    }
    toFourSeconds();
    EXPECT_EQ(leaves(), 0);
    if (c.admob == ReadyEarly) {
      EXPECT_EQ(admob().shown, 1);
      EXPECT_TRUE(logged("Cargamos menú principal mientras se muestra el Interstitial de AdMob"));
      EXPECT_TRUE(fake.audienceClient.created.empty());
      env.runReal(30);  // the player looks at the advert as long as they like
      EXPECT_EQ(leaves(), 0);
      admob().close();
      deliver(admob());
      EXPECT_EQ(leaves(), 1);
      EXPECT_TRUE(logged("Cargando Menú Principal..."));
      continue;
    }
    ASSERT_EQ(fake.audienceClient.created.size(), 1u);
    if (c.audience == Fills) audience().load();
    if (c.audience == Fails) audience().fail("No fill");
    env.frames(1);
    if (c.admob == ReadyLate) admob().load();
    if (c.admob == FailsLate) admob().failToLoad("timeout");
    deliver(admob());
    switch (c.leaves) {
      case AtOnce:
        // Both failures may ask; the engine enters the menu once (the loading screens' tests).
        EXPECT_GE(leaves(), 1);
        break;
      case WhenAudienceEnds:
        EXPECT_EQ(audience().shown, 1);
        EXPECT_EQ(leaves(), 0) << "not while its advert is on screen, whatever AdMob says";
        env.runReal(30);
        EXPECT_EQ(leaves(), 0);
        audience().close();
        env.frames(1);
        EXPECT_EQ(leaves(), 1);
        EXPECT_TRUE(logged("Interstitial ad did close."));
        break;
      case AtTheTimeLimit:
        EXPECT_EQ(leaves(), 0);
        env.runReal(loading->adWaitSeconds - 0.2);
        EXPECT_EQ(leaves(), 0);
        env.runReal(0.4);
        EXPECT_EQ(leaves(), 1);
        EXPECT_EQ(admob().shown, 0) << "a late AdMob advert is not shown over the menu's arrival";
        break;
      case WhenAdMobCloses:
        break;
    }
  }
}

TEST_F(LoadingScreenAdsTest, ClickingThroughTheAudienceNetworksAdvertAlsoLeadsOn) {
  loadingScene();
  toFourSeconds();
  audience().load();
  env.frames(1);
  EXPECT_EQ(audience().shown, 1);
  audience().click();
  env.frames(1);
  EXPECT_TRUE(logged("Interstitial ad clicked."));
  EXPECT_EQ(leaves(), 1);
  EXPECT_TRUE(audience().disposed);
}

TEST_F(LoadingScreenAdsTest, FollowingTheAdMobAdvertLoadsNothingTheCloseOnReturnDoes) {
  for (bool closeComes : {true, false}) {
    SCOPED_TRACE(closeComes ? "the close comes on return" : "no close after the interstitial was destroyed");
    loadingScene();
    admob().load();
    deliver(admob());
    toFourSeconds();
    admob().open();
    admob().leaveApplication();
    // Back from the advertiser: the closed event follows the leaving in the same hand-over.
    if (closeComes) admob().close();
    deliver(admob());
    EXPECT_TRUE(logged("HandleAdOpened event received"));
    EXPECT_TRUE(logged("HandleAdLeavingApplication event received"));
    EXPECT_TRUE(admob().destroyed);
    EXPECT_EQ(leaves(), closeComes ? 1 : 0);
    if (closeComes) continue;
    // A destroyed interstitial reports nothing more: the screen's time limit leads on.
    env.runReal(2 * loading->adWaitSeconds);
    EXPECT_EQ(leaves(), 1);
  }
}

}  // namespace
}  // namespace wr::test
