// Pictures of the race's display for a person to look at: the countdown over the truck, the
// drive with the speedometer, the direction marker and the minimap, the crane at the pile with
// its hint and the ring of the held sand button, the delivery at the dumper, the end panel, the
// pause menu and the quit dialog, which hide the minimap; the flourish of a delivery, the won
// race's celebration and the lost race's flash, and the end panel of each. Runs only when WR_SCREENSHOT_DIR names
// a folder for the PNGs; WR_SHOT_LEVEL (1 to 4) and WR_SHOT_STEERING (0 wheel, 1 arrows) pick
// the race, level 1 with arrows by default.
#include <cstdlib>
#include <functional>
#include <string>

#include "autopilot/autopilot.h"
#include "minigames/crane_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/ui/canvas_group.h"
#include "race/game_controller.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "support/offscreen_pictures.h"

namespace wr::test {
namespace {

using RaceHudScreenshots = OffscreenPictures;

TEST_F(RaceHudScreenshots, TheDisplayFromCountdownToEndPanel) {
  simulatedAdverts(0, 0.5);  // no advert over the display
  Engine& engine = this->engine();
  const char* level = std::getenv("WR_SHOT_LEVEL");
  prefs().setInt("LevelChosen", level ? std::atoi(level) : 1);
  const char* steering = std::getenv("WR_SHOT_STEERING");
  prefs().setInt("ControlsSelected", steering ? std::atoi(steering) : 1);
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
  auto sandShown = [&] { return crane()->sandButton->object().activeInHierarchy(); };

  shoot("hud_briefing.png");
  ASSERT_TRUE(playUntil([&] { return race()->startRaceCountDown < 3.5f; }, 20));
  shoot("hud_countdown.png");
  ASSERT_TRUE(playUntil([&] { return race()->startClock && race()->raceTime > 6; }, 20));
  shoot("hud_driving.png");
  ASSERT_TRUE(playUntil([&] { return race()->missionPart == 1; }, 60));
  shoot("hud_crane_at_pile.png");
  ASSERT_TRUE(playUntil([&] { return sandShown() && crane()->pickTimer() < 1.1f; }, 20));
  shoot("hud_crane_holding_sand.png");
  ASSERT_TRUE(playUntil([&] { return race()->missionPart == 2; }, 60));
  ASSERT_TRUE(playUntil([&] { return sandShown() && crane()->pickTimer() < 1.0f; }, 20));
  shoot("hud_delivery.png");
  ASSERT_TRUE(playUntil([&] { return race()->sandLoads == 1; }, 20));
  playUntil([] { return false; }, 0.3);
  shoot("hud_delivery_flourish.png");  // the "+1" and the counter's pulse

  GameController* game = engine.activeScene()->findComponent<GameController>();
  game->Pause();
  engine.frame(1.0 / 60);
  shoot("hud_pause_menu.png");
  game->QuitGame();
  engine.frame(1.0 / 60);
  shoot("hud_quit_dialog.png");
  game->QuitCancel();
  game->Pause();

  ASSERT_TRUE(playUntil([&] { return race()->raceWon; }, 150));
  playUntil([] { return false; }, 0.4);
  shoot("hud_win_celebration.png");
  auto* osd = engine.activeScene()->findComponent<OnScreenDisplay>();
  ASSERT_TRUE(playUntil([&] { return osd->endRaceGroup->alpha == 1; }, 150));
  playUntil([] { return false; }, 0.2);
  shoot("hud_end_panel_won.png");
  playUntil([] { return false; }, 1);
  shoot("hud_end_panel_won_settled.png");

  // The same level lost: the clock runs out on the way to the pile.
  ASSERT_TRUE(engine.loadSceneNow("Race"));
  ASSERT_TRUE(playUntil([&] { return race()->startClock && race()->raceTime > 3; }, 30));
  race()->timeLimit = 0.5f;
  ASSERT_TRUE(playUntil([&] { return race()->raceCompleted; }, 5));
  playUntil([] { return false; }, 0.2);
  shoot("hud_lost_flash.png");
  osd = engine.activeScene()->findComponent<OnScreenDisplay>();
  ASSERT_TRUE(playUntil([&] { return osd->endRaceGroup->alpha == 1; }, 30));
  playUntil([] { return false; }, 0.15);
  shoot("hud_end_panel_lost.png");
  playUntil([] { return false; }, 1);
  shoot("hud_end_panel_lost_settled.png");
}

}  // namespace
}  // namespace wr::test
