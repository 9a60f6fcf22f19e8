// The town behind the main menu: its traffic goes round and round in a scene named "MainMenu",
// where no contact ever starts a respawn, and nothing falls through its ground.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"

namespace wr {
namespace {

TEST(MenuTownTraffic, TheBackdropsCarsLapTheirLoopWithoutEverRespawning) {
  test::EngineFixture fx;
  registerGameComponents();
  int respawnLines = 0;
  fx.engine().log().addSink([&](const LogLine& line) {
    // The first message must match whole; the second is matched by its opening words, since rfind
    // with position 0 can only find a match at the start of the line.
    if (line.text == "begin respawning..." || line.text.rfind("respawned! at ", 0) == 0) ++respawnLines;
  });
  Scene& scene = fx.sceneFromText(R"({"name": "MainMenu", "objects": [
      {"prefab": "prefabs/main_menu_town.json", "name": "MainMenuTown", "position": [10, 0, -5], "rotation": [0, 30, 0]}]})");
  fx.frames(1);
  const auto cars = scene.findComponents<CarPropEngine>();
  ASSERT_GE(cars.size(), 4u);
  ASSERT_LE(cars.size(), 8u);
  std::vector<int> advances(cars.size()), last(cars.size());
  for (std::size_t i = 0; i < cars.size(); ++i) last[i] = cars[i]->currentNode;
  // 5400 frames, which is 90 seconds at 60 frames a second.
  for (int frame = 0; frame < 90 * 60; ++frame) {
    fx.frames(1);
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const int n = static_cast<int>(cars[i]->nodes.size());
      // Counts a step only to the next waypoint in route order, and the modulo closes the loop:
      // with 8 waypoints, going from 7 to 0 counts because (7 + 1) % 8 is 0.
      if (cars[i]->currentNode == (last[i] + 1) % n) ++advances[i];
      // Updated every frame, so one waypoint change is counted once.
      last[i] = cars[i]->currentNode;
    }
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    SCOPED_TRACE(cars[i]->object().path());
    EXPECT_GE(advances[i], static_cast<int>(cars[i]->nodes.size())) << "a whole lap in a minute and a half";
    const Vec3 p = cars[i]->object().transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_GT(p.y, -7.5f) << "below the town's ground";
    // The up vector's y is the cosine of the tilt, so 0.5 allows a lean of just under 60 degrees
    // at the last frame.
    EXPECT_GT(cars[i]->object().transform().up().y, 0.5f);
  }
  EXPECT_EQ(respawnLines, 0);
}

}  // namespace
}  // namespace wr
