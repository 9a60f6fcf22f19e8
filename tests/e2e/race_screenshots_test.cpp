// Pictures of the race for a person to look at: the crane loading sand, the pause menu, the
// simulated interstitial, the mini-game with the hose's water, the end panel, and tyre smoke and
// skid trails of a car cornering hard, drawn by the real renderer into an offscreen surface
// while the autopilot (or a heavy right foot) plays level 1. Runs only when WR_SCREENSHOT_DIR
// names a folder for the PNGs.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/autopilot.h"
#include "game/game_components.h"
#include "minigames/crane_control.h"
#include "platform/effects/particle_system.h"
#include "platform/transform.h"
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
  // The hose swings round while it sprays: a few moments of the jet and where it lands.
  for (int i = 1; i <= 6; ++i) {
    const double until = engine.time().realTime + 0.3;
    ASSERT_TRUE(playUntil([&] { return engine.time().realTime >= until; }, 1));
    shoot("race_hose_water_" + std::to_string(i) + ".png");
  }
  {
    // A closer look from beside the jet nearest the mini-game's camera, for one frame.
    Transform& cam = engine.activeScene()->find("MiniGameCamera")->transform();
    const Vec3 camAt = cam.position();
    const Quat camTurn = cam.rotation();
    ParticleSystem* jet = nullptr;
    for (ParticleSystem* p : engine.activeScene()->findComponents<ParticleSystem>())
      if (p->object().name() == "Water" &&
          (!jet || glm::length(p->transform().position() - camAt) < glm::length(jet->transform().position() - camAt)))
        jet = p;
    ASSERT_NE(jet, nullptr);
    Vec3 ahead = jet->transform().forward();
    ahead.y = 0;
    ahead = glm::normalize(ahead);
    const Vec3 side = glm::cross(math::kUp, ahead);
    const Vec3 nozzle = jet->transform().position();
    cam.setPosition(nozzle - side * 8.0f + ahead * 4.0f + math::kUp * 3.0f);
    cam.lookAt(nozzle + ahead * 4.0f - math::kUp);
    shoot("race_hose_water_side.png");
    cam.setPositionAndRotation(camAt, camTurn);
  }
  ASSERT_TRUE(playUntil([&] { return race()->timeLimit < 2.5f; }, 5));
  shoot("race_mini_game.png");
  auto* osd = engine.activeScene()->findComponent<OnScreenDisplay>();
  ASSERT_TRUE(playUntil([&] { return osd->endRaceGroup->alpha == 1; }, 10));
  shoot("race_end_panel.png");
}

TEST(RaceScreenshots, TyreSmokeAndSkidTrailsWhileCorneringHard) {
  const char* dir = std::getenv("WR_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "set WR_SCREENSHOT_DIR to write the pictures";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("WR_AD_FILL_RATE", "0", 1);  // no advert over the road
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
  fx.prefs().setInt("LevelChosen", 1);
  ASSERT_TRUE(engine.loadSceneNow("Race"));
  auto race = [&] { return engine.activeScene()->findComponent<RaceController>(); };
  for (int i = 0; i < 60 * 30 && !race()->startClock; ++i) engine.frame(1.0 / 60);
  ASSERT_TRUE(race()->startClock) << "the countdown never ended";

  // Flat out for a moment, then full lock with the hand brake: the tyres let go and smoke.
  auto drive = [&](float steer, float throttle, float handbrake, double seconds) {
    engine.input().setAxis("Horizontal", steer);
    engine.input().setAxis("Vertical", throttle);
    engine.input().setAxis("Jump", handbrake);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.frame(1.0 / 60);
  };
  drive(0, 1, 0, 2.5);
  drive(1, 1, 1, 0.6);
  int shot = 0;
  for (int i = 0; i < 3; ++i) {
    drive(1, 1, i == 2 ? 0.0f : 1.0f, 0.5);
    engine.setRenderer(&gl);
    engine.frame(1.0 / 60);
    int w = 0, h = 0;
    const auto pixels = gl.readScreen(w, h);
    engine.setRenderer(&none);
    EXPECT_GT(gl.stats().particles, 0) << "no tyre smoke in view";
    EXPECT_GT(gl.stats().trailSegments, 0) << "no skid trail in view";
    const std::string file = (std::filesystem::path(dir) / ("race_cornering_" + std::to_string(++shot) + ".png")).string();
    EXPECT_TRUE(writeScreenshotPng(file, w, h, pixels, error)) << error;
  }
}

}  // namespace
}  // namespace wr::test
