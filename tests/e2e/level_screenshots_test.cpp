// Pictures of the four levels for a person to look at: each from the chase camera a few
// seconds into the race, from above, and from a corner of the place at the height of a
// person, drawn by the real renderer into an offscreen surface. Runs only when
// WR_SCREENSHOT_DIR names a folder for the PNGs.
#include <cstdio>
#include <string>

#include "autopilot/autopilot.h"
#include "cameras/smooth_follow.h"
#include "platform/render/camera.h"
#include "platform/transform.h"
#include "race/race_controller.h"
#include "support/offscreen_pictures.h"

namespace wr::test {
namespace {

using LevelScreenshots = OffscreenPictures;

TEST_F(LevelScreenshots, EachLevelFromTheChaseCameraAboveAndBeside) {
  struct View {
    const char* name;
    Vec3 at, lookAt;
  };
  // One pilot for all four races: it listens for every scene the engine loads.
  Autopilot pilot(engine());
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    prefs().setInt("LevelChosen", level);
    ASSERT_TRUE(engine().loadSceneNow("Race"));
    // Past the countdown and some way down the road.
    const double until = engine().time().realTime + 22;
    while (engine().time().realTime < until) {
      pilot.beforeFrame();
      engine().frame(1.0 / 60);
    }
    const std::string prefix = "level" + std::to_string(level) + "_";
    shoot(prefix + "chase.png");
    // What the chase camera's frame cost, for the person looking at the pictures.
    const auto& st = renderer().stats();
    std::printf("level %d chase frame: %d meshes drawn in %d draw calls (%lld triangles), %d culled, %d shadow meshes\n",
                level, st.drawn, st.drawCalls, st.triangles, st.culled, st.shadows);

    SceneObject* main = engine().activeScene()->find("MainCamera");
    ASSERT_NE(main, nullptr);
    main->getComponent<SmoothFollow>()->setEnabled(false);
    main->getComponent<Camera>()->farClip = 800;
    const View views[] = {
        {"above", {0, 230, 40}, {0, 0, 100}},
        {"west", {-60, 14, -40}, {-20, 4, 80}},
        {"east", {70, 14, -30}, {40, 4, 90}},
        {"yard", {0, 8, 120}, {0, 2, 200}},
    };
    for (const View& v : views) {
      main->transform().setPosition(v.at);
      main->transform().lookAt(v.lookAt);
      shoot(prefix + v.name + ".png");
    }
  }
}

}  // namespace
}  // namespace wr::test
