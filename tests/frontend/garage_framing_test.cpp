// The garage camera shows each vehicle whole inside the area the garage's UI leaves for it (left
// of the info card, under the title, clear of Play and the credits), at any angle of the turntable
// and on a phone's wide screen as on the window's.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/car_selection.h"
#include "frontend/garage_framing.h"
#include "menu_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/transform.h"
#include "platform/ui/ui_rect.h"

namespace wr::test {
namespace {

class FrontEndGarageFraming : public MenuFixture {};

TEST_F(FrontEndGarageFraming, EveryVehicleFitsItsAreaAtEveryTurnOnBothScreens) {
  struct Screen {
    int w, h;
  };
  for (const Screen screen : {Screen{1280, 720}, Screen{2340, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
    engine().renderer().overlay().setScreenSize(screen.w, screen.h);
    openMenu();
    tap("GarageButton");
    const Camera& camera = *find("GarageCamera")->getComponent<Camera>();
    const ScreenRect area = uiScreenRect(*scene().findByPath("MainMenuUI/Garage/VehicleArea"), screen.w, screen.h);
    Transform& turntable = scene().findByPath("Garage3D/Turntable")->transform();
    for (int car = 0; car < 5; ++car) {
      SCOPED_TRACE(car);
      if (car > 0) tap("NextCarArrow");
      const SceneObject& shown = *on<CarSelection>("MainMenuUI/Garage").shownCar();
      float largest = 0;  // the vehicle's height on screen over the turns
      Vec3 cameraAt{0};
      for (float yaw = 0; yaw < 360; yaw += 45) {
        turntable.setLocalEulerAngles({0, yaw, 0});
        env.frames(1);
        if (yaw == 0) cameraAt = camera.transform().position();
        EXPECT_LT(glm::length(camera.transform().position() - cameraAt), 1e-4f) << "the framing holds still as it turns";
        const Mat4 toScreen = camera.projectionMatrix(float(screen.w) / float(screen.h)) * camera.viewMatrix();
        float top = 1e9f, bottom = -1e9f;
        for (const MeshRenderer* m : shown.getComponentsInChildren<MeshRenderer>()) {
          const Transform& t = m->object().transform();
          for (int c = 0; c < 8; ++c) {
            const Vec3 h = m->size * 0.5f;
            const Vec3 local = m->offset + Vec3(c & 1 ? h.x : -h.x, c & 2 ? h.y : -h.y, c & 4 ? h.z : -h.z);
            const Vec4 clip = toScreen * Vec4(t.transformPoint(local), 1);
            ASSERT_GT(clip.w, 0) << "in front of the camera";
            const float x = (clip.x / clip.w + 1) * 0.5f * screen.w, y = (1 - clip.y / clip.w) * 0.5f * screen.h;
            EXPECT_GE(x, area.x) << m->object().name() << " at " << yaw;
            EXPECT_LE(x, area.x + area.width) << m->object().name() << " at " << yaw;
            EXPECT_GE(y, area.y) << m->object().name() << " at " << yaw;
            EXPECT_LE(y, area.y + area.height) << m->object().name() << " at " << yaw;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
        }
        largest = std::max(largest, bottom - top);
      }
      // Whole, and not lost in its area either.
      EXPECT_GT(largest, 0.3f * area.height);
    }
  }
}

TEST(FrontEndGarageFramingCylinder, TheSweptCylinderCoversEveryMeshWhereverItSitsOnTheVehicle) {
  registerGameComponents();
  EngineFixture env;
  Scene& s = env.sceneFromText(R"({"name": "T", "objects": [{"name": "Car", "position": [5, 1, 0], "rotation": [0, 90, 0],
    "children": [
      {"name": "Body", "position": [0, 0.5, 1], "components": [{"type": "MeshRenderer", "size": [2, 1, 4]}]},
      {"name": "Boom", "position": [0, 2, -1], "scale": [1, 2, 1], "components": [{"type": "MeshRenderer", "size": [0.2, 1, 0.2], "offset": [0, 0.5, 0]}]}
    ]}]})");
  const SweptCylinder c = GarageFraming::sweptCylinder(*s.find("Car"));
  EXPECT_NEAR(c.bottom, 0, 1e-5);
  EXPECT_NEAR(c.top, 2 + 2 * 1.0f, 1e-5) << "the boom's offset and scale count";
  EXPECT_NEAR(c.radius, std::sqrt(1.0f + 9.0f), 1e-5) << "the body's far corner, 3 m ahead and 1 m aside";
  EXPECT_TRUE(GarageFraming::sweptCylinder(*s.findByPath("Car/Body")).radius > 0);
}

}  // namespace
}  // namespace wr::test
