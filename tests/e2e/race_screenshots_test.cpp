// Pictures of the race for a person to look at: the crane loading sand, the pause menu, the
// simulated interstitial, the mini-game and the end panel, drawn by the real renderer into an
// offscreen surface while the autopilot plays level 1. Runs only when WR_SCREENSHOT_DIR names
// a folder for the PNGs.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/autopilot.h"
#include "game/game_components.h"
#include "minigames/crane_control.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/screenshot.h"
#include "race/game_controller.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"
#include "support/gl_context.h"

namespace wr::test {
namespace {

constexpr int W = 1280, H = 720;

TEST(RaceScreenshots, TheRaceFromCraneToEndPanel) {
  const char* dir = std::getenv("WR_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "set WR_SCREENSHOT_DIR to write the pictures";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Adverts fill at once, so the AdMob interstitial is ready when the mini-game begins.
  setenv("WR_AD_FILL_RATE", "1", 1);
  setenv("WR_AD_LATENCY", "0", 1);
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
  ASSERT_TRUE(engine.loadBuildOrder(error)) << error;
  fx.prefs().setInt("LevelChosen", 1);
  ASSERT_TRUE(engine.loadSceneNow("Race"));
  Autopilot pilot(engine);

  auto shoot = [&](const std::string& name) {
    engine.setRenderer(&gl);
    engine.frame(1.0 / 60);
    int w = 0, h = 0;
    const auto pixels = gl.readScreen(w, h);
    engine.setRenderer(&none);
    const std::string file = (std::filesystem::path(dir) / name).string();
    EXPECT_TRUE(writeScreenshotPng(file, w, h, pixels, error)) << error;
  };
  auto playUntil = [&](const std::function<bool()>& done, double maxSeconds) {
    const double end = engine.time().realTime + maxSeconds;
    while (!done() && engine.time().realTime < end) {
      pilot.beforeFrame();
      engine.frame(1.0 / 60);
    }
    return done();
  };
  engine.setRenderer(&none);
  auto race = [&] { return engine.activeScene()->findComponent<RaceController>(); };
  auto crane = [&] { return race()->playerCar()->getComponentInChildren<CraneControl>(); };

  ASSERT_TRUE(playUntil([&] { return crane()->pickTimer() < 1.0f; }, 80));
  shoot("race_crane_loading.png");

  GameController* game = engine.activeScene()->findComponent<GameController>();
  game->Pause();
  engine.frame(1.0 / 60);
  shoot("race_pause_menu.png");
  game->Pause();

  ASSERT_TRUE(playUntil([&] { return engine.activeScene()->find("SimulatedInterstitial") != nullptr; }, 100));
  shoot("race_interstitial.png");
  ASSERT_TRUE(playUntil([&] { return race()->isMiniGameActive() && engine.activeScene()->find("SimulatedInterstitial") == nullptr; }, 5));
  ASSERT_TRUE(playUntil([&] { return race()->timeLimit < 2.5f; }, 5));
  shoot("race_mini_game.png");
  auto* osd = engine.activeScene()->findComponent<OnScreenDisplay>();
  ASSERT_TRUE(playUntil([&] { return osd->endRaceGroup->alpha == 1; }, 10));
  shoot("race_end_panel.png");
}

}  // namespace
}  // namespace wr::test
