#pragma once
// A race scene in miniature: the real HUD template, four missions with their zones, the
// cameras and the race controller, without a vehicle or a track. Ads come from the scriptable
// fake, so nothing appears unless a test says so.
#include <string>

#include "ads/in_game_ads.h"
#include "game/game_components.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "race/earnings_controller.h"
#include "race/game_controller.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"

namespace wr::test {

class RaceFlowFixture : public ::testing::Test {
 protected:
  RaceFlowFixture() {
    registerGameComponents();
    engine().setBuildOrder({{"MainMenu", "../tests/data/flow/menu.json"},
                            {"LevelSelection", "../tests/data/flow/next.json"},
                            {"Race", "../tests/data/flow/race.json"},
                            {"RaceWithCar", "../tests/data/flow/race_with_car.json"}});
  }
  Engine& engine() { return env_.engine(); }
  PreferenceStore& prefs() { return env_.prefs(); }
  Scene& scene() { return *engine().activeScene(); }

  void startRace(int level) {
    prefs().setInt("LevelChosen", level);
    ASSERT_TRUE(engine().loadSceneNow("Race"));
  }
  RaceController& race() { return *scene().findComponent<RaceController>(); }
  OnScreenDisplay& osd() { return *scene().findComponent<OnScreenDisplay>(); }
  EarningsController& earnings() { return *scene().findComponent<EarningsController>(); }
  GameController& game() { return *scene().findComponent<GameController>(); }
  InGameAds& inGameAds() { return *scene().findComponent<InGameAds>(); }
  SceneObject* at(const std::string& path) { return scene().findByPath(path); }
  std::string text(const std::string& path) {
    SceneObject* o = at(path);
    TextLabel* l = o ? o->getComponent<TextLabel>() : nullptr;
    return l ? l->text : "<no label at " + path + ">";
  }
  // A player's tap: press and release over the control, as the pointer does.
  void tap(const std::string& path) {
    SceneObject* o = at(path);
    ASSERT_NE(o, nullptr) << path;
    Button* b = o->getComponent<Button>();
    ASSERT_NE(b, nullptr) << path;
    b->pressFromPlayer();
    b->releaseFromPlayer();
  }

  void frames(int n, double frameSeconds = 1.0 / 60.0) { env_.frames(n, frameSeconds); }
  void runReal(double seconds, double frameSeconds = 1.0 / 60.0) { env_.runReal(seconds, frameSeconds); }
  template <class Pred> bool runUntil(Pred done, double maxRealSeconds = 120, double frameSeconds = 1.0 / 60.0) {
    const double end = engine().time().realTime + maxRealSeconds;
    while (!done()) {
      if (engine().time().realTime > end) return false;
      engine().frame(frameSeconds);
    }
    return true;
  }
  void runToStart() { ASSERT_TRUE(runUntil([&] { return race().startClock; })); }
  // Three loads as the crane reports them, one physics tick each.
  void deliverThreeLoads() {
    for (int i = 0; i < 3; ++i) {
      race().sandDelivered = true;
      ASSERT_TRUE(runUntil([&] { return !race().sandDelivered; }, 1));
    }
  }
  bool endPanelShown() { return at("HUD/EndPanel")->getComponent<CanvasGroup>()->alpha == 1; }
  // Through the transition to the continue button, which the player presses.
  void winToMiniGame() {
    runToStart();
    deliverThreeLoads();
    ASSERT_TRUE(runUntil([&] { return at("HUD/ContinueMiniGameButton")->activeInHierarchy(); }, 10));
    tap("HUD/ContinueMiniGameButton");
  }

  ads::FakeAdBackend fakeAds_;
  ads::ScopedAdBackend useFakeAds_{fakeAds_};
  EngineFixture env_;
};

}  // namespace wr::test
