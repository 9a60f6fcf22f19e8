// Pictures of the garage's five vehicles on the turntable for a person to look at, drawn by the
// real renderer into an offscreen surface, with what each frame cost. Runs only when
// WR_SCREENSHOT_DIR names a folder for the PNGs.
#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "support/offscreen_pictures.h"

namespace wr::test {
namespace {

using GarageScreenshots = OffscreenPictures;

TEST_F(GarageScreenshots, EachVehicleOnTheTurntable) {
  EngineFixture& fx = fixture();
  auto tap = [&](const std::string& name) {
    SceneObject* o = engine().activeScene()->find(name);
    ASSERT_NE(o, nullptr) << name;
    auto* target = o->getComponent<PressTarget>();
    ASSERT_NE(target, nullptr) << name;
    target->pressFromPlayer();
    target->releaseFromPlayer();
    fx.frames(2);
  };
  prefs().setInt("CreditsTotal", 50000);
  ASSERT_TRUE(engine().loadSceneNow("MainMenu"));
  fx.runReal(1);
  tap("GarageButton");
  for (int vehicle = 1; vehicle <= 5; ++vehicle) {
    if (vehicle > 1) tap("NextCarArrow");
    fx.runReal(0.7);
    shoot("garage_vehicle" + std::to_string(vehicle) + ".png");
    const auto& st = renderer().stats();
    std::printf("garage vehicle %d: %d meshes drawn in %d draw calls (%lld triangles)\n", vehicle, st.drawn, st.drawCalls,
                st.triangles);
  }
}

}  // namespace
}  // namespace wr::test
