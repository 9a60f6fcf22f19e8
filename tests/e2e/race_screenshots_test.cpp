// Pictures of the race for a person to look at: the crane loading sand, the pause menu, the
// simulated interstitial, the mini-game with the hose's water, the end panel, and tyre smoke and
// skid trails of a car cornering hard, drawn by the real renderer into an offscreen surface
// while the autopilot (or a heavy right foot) plays level 1. Runs only when WR_SCREENSHOT_DIR
// names a folder for the PNGs.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "autopilot/autopilot.h"
#include "minigames/crane_control.h"
#include "platform/effects/particle_system.h"
#include "platform/transform.h"
#include "race/game_controller.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "platform/ui/canvas_group.h"
#include "support/offscreen_pictures.h"

namespace wr::test {
namespace {

using RaceScreenshots = OffscreenPictures;

TEST_F(RaceScreenshots, TheRaceFromCraneToEndPanel) {
  // Adverts fill at once, so the AdMob interstitial is ready when the mini-game begins.
  simulatedAdverts(1, 0);
  Engine& engine = this->engine();
  prefs().setInt("LevelChosen", 1);
  prefs().setString("GoogleInterstitial1", "unit");  // as the boot stores them
  prefs().setString("FacebookInterstitial1", "placement");
  ASSERT_TRUE(engine.loadSceneNow("Race"));
  Autopilot pilot(engine);

  auto playUntil = [&](const std::function<bool()>& done, double maxSeconds) {
    const double end = engine.time().realTime + maxSeconds;
    while (!done() && engine.time().realTime < end) {
      pilot.beforeFrame();
      engine.frame(1.0 / 60);
    }
    return done();
  };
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

TEST_F(RaceScreenshots, TyreSmokeAndSkidTrailsWhileCorneringHard) {
  simulatedAdverts(0, 0.5);  // no advert over the road
  Engine& engine = this->engine();
  prefs().setInt("LevelChosen", 1);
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
  for (int i = 1; i <= 3; ++i) {
    drive(1, 1, i == 3 ? 0.0f : 1.0f, 0.5);
    shoot("race_cornering_" + std::to_string(i) + ".png");
    EXPECT_GT(renderer().stats().particles, 0) << "no tyre smoke in view";
    EXPECT_GT(renderer().stats().trailSegments, 0) << "no skid trail in view";
  }
}

}  // namespace
}  // namespace wr::test
