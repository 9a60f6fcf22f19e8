// The minimap: drawn in the bottom-right corner while its camera is enabled, on repaints only.
#include <vector>

#include <gtest/gtest.h>

#include "cameras/minimap.h"
#include "cameras/minimap_camera_no_shadows.h"
#include "platform/overlay.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct RecordingOverlay : Overlay {
  struct Draw {
    ScreenRect rect;
    const Texture* texture;
    int depth;
  };
  std::vector<Draw> draws;
  void drawTexture(const ScreenRect& rect, const Texture* texture, const Material*) override {
    draws.push_back({rect, texture, depth()});
  }
};

struct MinimapFixture {
  test::EngineFixture fx;
  Minimap* map = nullptr;
  Camera* camera = nullptr;
  MinimapFixture() {
    Scene& scene = fx.emptyScene();
    SceneObject& cam = scene.createObject("MinimapCamera");
    camera = &cam.addComponent<Camera>();
    cam.addComponent<MinimapCameraNoShadows>();
    map = &scene.createObject("Minimap").addComponent<Minimap>();
    map->miniMapCamera = camera;
    map->filterMode = FilterMode::Point;
    fx.frames(1);
  }
};

TEST(Minimap, BeginRoutesTheCameraIntoTheTextureWithItsFilterAndTheUnlitShader) {
  MinimapFixture m;
  ASSERT_NE(m.map->renderTexture, nullptr);
  EXPECT_EQ(m.camera->targetTexture, m.map->renderTexture);
  EXPECT_EQ(m.map->renderTexture->filterMode, FilterMode::Point);
  EXPECT_TRUE(m.camera->replacementUnlit);
}

TEST(Minimap, DrawsInTheBottomRightCornerOnRepaintsWhileItsCameraIsEnabled) {
  struct Case {
    int width, height;
    bool cameraEnabled;
    OverlayEvent event;
    bool draws;
    ScreenRect rect;
  } cases[] = {
      {1280, 720, true, OverlayEvent::Repaint, true, {1024, 464, 256, 256}},
      {1920, 1080, true, OverlayEvent::Repaint, true, {1664, 824, 256, 256}},
      {1280, 720, false, OverlayEvent::Repaint, false, {}},
      {1280, 720, true, OverlayEvent::Layout, false, {}},
  };
  for (const Case& c : cases) {
    MinimapFixture m;
    m.camera->setEnabled(c.cameraEnabled);
    RecordingOverlay overlay;
    overlay.setScreenSize(c.width, c.height);
    overlay.setEvent(c.event);
    m.map->overlayPass(overlay);
    EXPECT_EQ(overlay.depth(), 4);
    ASSERT_EQ(overlay.draws.size(), c.draws ? 1u : 0u) << c.width << " " << c.cameraEnabled;
    if (!c.draws) continue;
    const ScreenRect& r = overlay.draws[0].rect;
    EXPECT_FLOAT_EQ(r.x, c.rect.x);
    EXPECT_FLOAT_EQ(r.y, c.rect.y);
    EXPECT_FLOAT_EQ(r.x + r.width, static_cast<float>(c.width));
    EXPECT_FLOAT_EQ(r.y + r.height, static_cast<float>(c.height));
    EXPECT_EQ(overlay.draws[0].texture, m.map->renderTexture);
  }
}

}  // namespace
}  // namespace wr
