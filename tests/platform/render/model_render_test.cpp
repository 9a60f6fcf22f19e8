// Models drawn by the GL renderer into an offscreen surface: a model's white paint takes its
// renderer's colour, and a model with a far form is drawn in it beyond its distance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "platform/platform_components.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_cache.h"  // ModelMesh
#include "platform/scene.h"
#include "platform/transform.h"
#include "support/engine_fixture.h"
#include "support/gl_context.h"

namespace wr {
namespace {

constexpr int W = 320, H = 180;

// A sun, a camera at 1 m looking along +Z from z = -6, a traffic car's body 4 m ahead of it
// painted red, and a wheel with its far form beyond 20 m.
const char* kScene = R"({"name": "Models", "objects": [
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "intensity": 1}]},
  {"name": "Main Camera", "position": [0, 1, -6], "components": [
    {"type": "Camera", "backgroundColor": [0.2, 0.4, 0.8], "depth": 1}]},
  {"name": "Car", "position": [0, 0.6, -2], "rotation": [0, 90, 0], "components": [
    {"type": "MeshRenderer", "model": "models/traffic_car.glb", "node": "body", "color": [0.9, 0.1, 0.1]}]},
  {"name": "Wheel", "position": [0, 1, 10], "components": [
    {"type": "MeshRenderer", "model": "models/wheels.glb", "node": "car", "farNode": "car_far", "farDistance": 20}]}
]})";

class ModelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    surface_ = GlSurface::create({.title = "test", .width = W, .height = H, .visible = false, .resizable = false}, error);
    if (!surface_) {
      WR_NO_GL_CONTEXT(error);
    }
    registerPlatformComponents();
    renderer_ = std::make_unique<GlRenderer>(fx_.engine());
    ASSERT_TRUE(renderer_->ok());
    renderer_->setScreenSize(W, H);
    fx_.engine().setRenderer(renderer_.get());
    fx_.sceneFromText(kScene);
  }
  void TearDown() override {
    if (renderer_) fx_.engine().setRenderer(nullptr);
  }
  SceneObject& object(const char* name) { return *fx_.engine().activeScene()->find(name); }
  long long trianglesOf(const char* name) {
    fx_.frames(1);
    const long long with = renderer_->stats().triangles;
    auto* r = object(name).getComponent<MeshRenderer>();
    r->setEnabled(false);
    fx_.frames(1);
    r->setEnabled(true);
    return with - renderer_->stats().triangles;
  }

  test::EngineFixture fx_;
  std::unique_ptr<GlSurface> surface_;
  std::unique_ptr<GlRenderer> renderer_;
};

TEST_F(ModelRender, AModelsWhitePaintTakesItsRenderersColour) {
  fx_.frames(1);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> pixels = renderer_->readScreen(w, h);
  const std::size_t centre = (static_cast<std::size_t>(h / 2) * w + w / 2) * 4;
  EXPECT_GT(pixels[centre], 90);
  EXPECT_LT(pixels[centre + 1], 40);
  EXPECT_LT(pixels[centre + 2], 40);
}

TEST_F(ModelRender, AModelBeyondItsFarDistanceIsDrawnInItsFarForm) {
  const auto* r = object("Wheel").getComponent<MeshRenderer>();
  ASSERT_NE(r->modelMesh(), nullptr);
  ASSERT_NE(r->farMesh(), nullptr);
  const long long near = static_cast<long long>(r->modelMesh()->indices.size() / 3);
  const long long far = static_cast<long long>(r->farMesh()->indices.size() / 3);
  ASSERT_LT(far, near);
  struct Case {
    float z;  // of the wheel; the camera stands at -6
    long long triangles;
  };
  for (const Case& c : {Case{4, near}, Case{13, near}, Case{15, far}, Case{60, far}}) {
    SCOPED_TRACE(c.z);
    object("Wheel").transform().setPosition({0, 1, c.z});
    EXPECT_EQ(trianglesOf("Wheel"), c.triangles);
  }
}

}  // namespace
}  // namespace wr
