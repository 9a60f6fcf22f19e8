// Pictures of the front end for a person to look at: the loading screen, the main menu, the
// options panel, the garage on an owned, an affordable and a locked vehicle, level selection
// and an interstitial over the menu, drawn by the real renderer. Runs only when
// WR_SCREENSHOT_DIR names a folder for the PNGs (under Xvfb, or SDL's offscreen driver when
// there is no display).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_components.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/preference_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/screenshot.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"
#include "support/gl_context.h"

namespace wr::test {
namespace {

constexpr int W = 1280, H = 720;

TEST(FrontEndScreenshots, EveryScreenOfTheFrontEnd) {
  const char* dir = std::getenv("WR_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "set WR_SCREENSHOT_DIR to write the pictures";
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("WR_AD_FILL_RATE", "1", 1);
  setenv("WR_AD_LATENCY", "0.2", 1);
  ads::configureSimulatedAds(ads::SimulatedAdSettings::fromEnvironment());
  std::string error;
  auto surface = GlSurface::create({.title = "shots", .width = W, .height = H, .visible = false, .resizable = false}, error);
  if (!surface) {
    WR_NO_GL_CONTEXT(error);
  }
  registerGameComponents();
  EngineFixture fx;
  Engine& engine = fx.engine();
  GlRenderer gl(engine);
  ASSERT_TRUE(gl.ok());
  gl.setScreenSize(W, H);
  FrameRenderer none;
  engine.setRenderer(&none);
  ASSERT_TRUE(engine.loadBuildOrder(error)) << error;

  auto shoot = [&](const std::string& name) {
    engine.setRenderer(&gl);
    engine.frame(1.0 / 60);
    int w = 0, h = 0;
    const auto pixels = gl.readScreen(w, h);
    engine.setRenderer(&none);
    EXPECT_TRUE(writeScreenshotPng((std::filesystem::path(dir) / name).string(), w, h, pixels, error)) << error;
  };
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
  shoot("garage_owned.png");
  tap("NextCarArrow");
  fx.runReal(0.5);
  shoot("garage_affordable.png");  // 4000 cr of 5000
  tap("NextCarArrow");
  tap("NextCarArrow");
  fx.runReal(0.5);
  shoot("garage_locked.png");  // 9000 cr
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
