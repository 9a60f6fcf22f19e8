// Pictures of the front end for a person to look at: the loading screen, the main menu, the
// options panel, the garage on each of its five vehicles (owned, affordable, locked) and its
// question before a purchase, level selection
// and an interstitial over the menu, drawn by the real renderer. Runs only when
// WR_SCREENSHOT_DIR names a folder for the PNGs (under Xvfb, or SDL's offscreen driver when
// there is no display).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "support/offscreen_pictures.h"

namespace wr::test {
namespace {

using FrontEndScreenshots = OffscreenPictures;

TEST_F(FrontEndScreenshots, EveryScreenOfTheFrontEnd) {
  simulatedAdverts(1, 0.2);
  EngineFixture& fx = fixture();
  Engine& engine = fx.engine();
  auto tap = [&](const std::string& name) {
    SceneObject* o = engine.activeScene()->find(name);
    ASSERT_NE(o, nullptr) << name;
    auto* target = o->getComponent<PressTarget>();
    ASSERT_NE(target, nullptr) << name;
    target->pressFromPlayer();
    target->releaseFromPlayer();
    fx.frames(2);
  };

  // The loading screen waits for its AdMob advert (without identifiers AdMob fails at once and
  // the menu follows); then no identifiers, so no advert over the screens until the last picture.
  fx.prefs().setString("GoogleInterstitial1", "unit");
  ASSERT_TRUE(engine.loadSceneNow("Loading"));
  fx.runReal(2.5);
  shoot("loading.png");
  fx.prefs().deleteAll();

  fx.prefs().setInt("CreditsTotal", 5000);
  ASSERT_TRUE(engine.loadSceneNow("MainMenu"));
  fx.runReal(1);
  shoot("main_menu.png");
  tap("OptionsButton");
  shoot("options.png");
  tap("OptionsCloseButton");

  tap("GarageButton");
  fx.runReal(0.5);
  shoot("garage_1_crane_truck_owned.png");
  tap("NextCarArrow");
  fx.runReal(0.5);
  shoot("garage_2_fire_truck_affordable.png");  // 4000 cr of 5000
  tap("BuyCarButton");
  shoot("garage_confirm_purchase.png");
  tap("ConfirmNoButton");
  const char* rest[] = {"garage_3_pickup_locked.png", "garage_4_dump_truck_locked.png", "garage_5_service_van_locked.png"};
  for (const char* name : rest) {
    tap("NextCarArrow");
    fx.runReal(0.5);
    shoot(name);
  }
  tap("GarageBackButton");

  fx.prefs().setFloat("Level1", 83.4f);
  fx.prefs().setFloat("Level3", 131.2f);
  ASSERT_TRUE(engine.loadSceneNow("LevelSelection"));
  fx.frames(2);
  shoot("level_selection.png");

  // Both networks filled: the menu's Options shows the Audience Network's advert and opens the
  // panel underneath it.
  fx.prefs().setString("GoogleInterstitial1", "unit");
  fx.prefs().setString("FacebookInterstitial1", "placement");
  ASSERT_TRUE(engine.loadSceneNow("MainMenu"));
  fx.runReal(1);
  tap("OptionsButton");
  fx.frames(2);
  ASSERT_NE(engine.activeScene()->find("SimulatedInterstitial"), nullptr);
  shoot("menu_interstitial.png");
}

}  // namespace
}  // namespace wr::test
