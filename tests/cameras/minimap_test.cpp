// The minimap: drawn in the bottom-right corner while its camera is enabled, on repaints only.
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "cameras/look_at_target.h"
#include "cameras/minimap.h"
#include "cameras/minimap_camera_no_shadows.h"
#include "platform/overlay.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// Passes the minimap an overlay that records its draw calls instead of painting them, and compares
// these with positions and colours worked out by hand. MinimapFixture builds the camera and the
// map and runs one frame so that both have begun; a test then calls overlayPass() itself and reads
// the recorded lists. Those lists only grow, so each case uses a new overlay. The framing test
// builds its own scene, because the objects to be framed must exist before the first frame.
struct RecordingOverlay : Overlay {
  struct Draw {
    ScreenRect rect;
    const Texture* texture;
    int depth;
  };
  std::vector<Draw> draws;
  std::vector<Color> tints;  // the material's colour of each texture drawn
  std::vector<std::array<Vec2, 4>> quads;
  std::vector<Color> quadColors;
  void drawTexture(const ScreenRect& rect, const Texture* texture, const Material* material) override {
    draws.push_back({rect, texture, depth()});
    // A draw without a material records the default colour, so tints stays in step with draws.
    tints.push_back(material ? material->color : Color{});
  }
  void drawQuad(const Vec2 (&c)[4], const Color& color) override {
    // A built-in array cannot be an element of a vector, so the corners are copied into a
    // std::array.
    quads.push_back({c[0], c[1], c[2], c[3]});
    quadColors.push_back(color);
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
    // Camera and filter must be set before the frame below, in which the map begins and creates
    // its texture.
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
  // rect is a square of 256 pixels in the corner: at 1280 x 720 it starts at 1280 - 256 = 1024 and
  // 720 - 256 = 464, with y counted from the top.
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
    // The depth is checked in the cases that draw nothing, too.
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

// Given a place in the UI, the map and its marks grow and shrink with the canvas: on a phone's
// dense screen as on a letterboxed band.
TEST(Minimap, InAUiElementTheMapAndItsArrowScaleWithTheCanvas) {
  MinimapFixture m;
  Scene& scene = *m.fx.engine().activeScene();
  SceneObject& canvasObj = scene.createObject("HUD");
  Canvas& canvas = canvasObj.addComponent<Canvas>();
  canvas.matchWidthOrHeight = 1;
  canvas.referenceDpi = 240;
  canvas.minReferenceSize = {1280, 660};
  SceneObject& area = scene.createObject("MinimapArea", &canvasObj);
  UiRect& r = area.addComponent<UiRect>();
  r.anchorMin = r.anchorMax = {1, 0};
  r.anchoredPosition = {-128, 128};
  r.sizeDelta = {256, 256};
  m.map->mapArea = &area;
  m.camera->transform().setPositionAndRotation({0, 100, 0}, math::euler({90, 0, 0}));
  scene.createObject("Car").setTag("Player");
  const float phone = 256 * 1080 / 660.0f;  // at the scale that keeps the pads 9 mm
  struct Case {
    int w, h;
    float dpi;
    ScreenRect rect;
  } cases[] = {
      {1280, 720, 96, {1024, 464, 256, 256}},
      {1080, 607, 400, {1080 - 216, 607 - 216, 216, 216}},  // 607/720 of it
      {2340, 1080, 400, {2340 - phone, 1080 - phone, phone, phone}},
  };
  for (const Case& c : cases) {
    m.fx.engine().setDisplayDpi(c.dpi);
    RecordingOverlay overlay;
    overlay.setScreenSize(c.w, c.h);
    m.map->overlayPass(overlay);
    ASSERT_EQ(overlay.draws.size(), 1u);
    const ScreenRect& d = overlay.draws[0].rect;
    EXPECT_NEAR(d.x, c.rect.x, 0.5f) << c.w;
    EXPECT_NEAR(d.y, c.rect.y, 0.5f) << c.w;
    EXPECT_NEAR(d.width, c.rect.width, 0.5f) << c.w;
    EXPECT_NEAR(d.height, c.rect.height, 0.5f) << c.w;
    ASSERT_EQ(overlay.quads.size(), 2u) << "a rim and the arrow";
    const auto& arrow = overlay.quads[1];
    EXPECT_NEAR(glm::distance(arrow[0], arrow[2]), m.map->markerSize * 0.75f * c.rect.width / 256, 0.05f) << c.w;
  }
}

// The vehicle is an arrow on the map that points where the vehicle heads, whichever way it turns.
TEST(Minimap, TheVehiclesArrowSitsWhereTheVehicleIsAndTurnsWithItsHeading) {
  MinimapFixture m;
  // Pitched by 90 degrees, the camera looks straight down from 100 m.
  m.camera->transform().setPositionAndRotation({0, 100, 0}, math::euler({90, 0, 0}));
  // The car appears after the map has begun, so the map cannot rely on finding it at begin.
  SceneObject& car = m.fx.engine().activeScene()->createObject("Car");
  car.setTag("Player");
  struct Case {
    Vec3 at;
    float heading;  // degrees about the vertical, 0 along +Z
  } cases[] = {{{0, 0, 0}, 0}, {{0, 0, 0}, 90}, {{20, 0, 0}, 180}, {{0, 0, 30}, 270}, {{-10, 0, -10}, 45}};
  for (const Case& c : cases) {
    car.transform().setPositionAndRotation(c.at, math::euler({0, c.heading, 0}));
    // Neither size nor event is set, so the overlay's defaults apply; the centre used below holds
    // for a screen of 1280 x 720.
    RecordingOverlay overlay;
    m.map->overlayPass(overlay);
    ASSERT_EQ(overlay.quads.size(), 2u) << "a rim and the arrow";
    // Quads are listed in drawing order, the rim first and the arrow over it. Corner 0 of the
    // arrow is its tip and corner 2 the notch.
    const auto& arrow = overlay.quads[1];
    // Tip ahead of the notch, on screen (y down, +Z up the map, +X to the right).
    const Vec2 dir = glm::normalize(arrow[0] - arrow[2]);
    const float rad = c.heading * math::kDegToRad;
    // Heading 0 gives (0, -1), up the screen, and heading 90 gives (1, 0), to the right.
    EXPECT_NEAR(dir.x, std::sin(rad), 1e-3) << c.heading;
    EXPECT_NEAR(dir.y, -std::cos(rad), 1e-3) << c.heading;
    const Vec2 mid = (arrow[0] + arrow[1] + arrow[2] + arrow[3]) / 4.0f;
    const Vec2 centre{1024 + 128, 464 + 128};
    // 57.7 m from the middle to the edge of the map at this height: 128 pixels.
    const float pxPerMetre = 128 / (100 * std::tan(30 * math::kDegToRad));
    // One metre is about 2.22 pixels, so a car at x = 20 sits some 44 pixels right of the centre,
    // near 1196. The mean of the corners need not be the exact point of the vehicle, hence the
    // tolerance of 5 pixels.
    EXPECT_NEAR(mid.x, centre.x + c.at.x * pxPerMetre, 5) << c.heading;
    EXPECT_NEAR(mid.y, centre.y - c.at.z * pxPerMetre, 5) << c.heading;
  }
}

// The map is drawn over the whole canvas: behind a panel it would cover part of the panel.
TEST(Minimap, IsNotDrawnWhileOneOfItsPanelsShows) {
  MinimapFixture m;
  Scene& scene = *m.fx.engine().activeScene();
  SceneObject& car = scene.createObject("Car");
  car.setTag("Player");
  SceneObject& pause = scene.createObject("PauseMenu");
  SceneObject& end = scene.createObject("EndPanel");
  auto& endGroup = end.addComponent<CanvasGroup>();
  m.map->hideBehind = {&pause, &end};
  struct Case {
    bool pauseShown;
    float endAlpha;
    bool hidden;
  } cases[] = {{false, 0, false}, {true, 0, true}, {false, 1, true}, {true, 1, true}};
  for (const Case& c : cases) {
    pause.setActive(c.pauseShown);
    endGroup.alpha = c.endAlpha;
    RecordingOverlay overlay;
    m.map->overlayPass(overlay);
    EXPECT_EQ(overlay.tints.size(), c.hidden ? 0u : 1u) << c.pauseShown << " " << c.endAlpha;
    EXPECT_EQ(overlay.quadColors.size(), c.hidden ? 0u : 2u) << c.pauseShown << " " << c.endAlpha;
    EXPECT_EQ(m.map->hidden(), c.hidden);
  }
}

// Placed over the level at begin: straight above the middle of the named objects, all of them
// in the picture, and not much higher than that needs.
TEST(Minimap, FramesTheNamedObjectsOfTheLevelAtBegin) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& cam = scene.createObject("MinimapCamera");
  cam.transform().setPositionAndRotation({0, 50, 0}, math::euler({90, 0, 0}));
  Camera& camera = cam.addComponent<Camera>();
  const Vec3 spots[] = {{0, 1, 0}, {-18, 0, 200}, {15, 0, 170}};
  for (int i = 0; i < 3; ++i) scene.createObject("Spot" + std::to_string(i)).transform().setPosition(spots[i]);
  SceneObject& hidden = scene.createObject("FarAway");
  hidden.transform().setPosition({500, 0, 500});
  hidden.setActive(false);  // only what the level has switched on counts
  Minimap& map = scene.createObject("Minimap").addComponent<Minimap>();
  map.miniMapCamera = &camera;
  // An inactive object and a name that matches nothing are passed over without spoiling the rest.
  map.frameObjects = {"Spot0", "Spot1", "Spot2", "FarAway", "NoSuchObject"};
  map.frameMargin = 10;
  fx.frames(1);
  const Vec3 p = cam.transform().position();
  // This is the middle of the extent, not the mean of the points: x runs from -18 to 15, giving
  // -1.5, and z from 0 to 200, giving 100. The mean would be -1 and about 123.
  EXPECT_NEAR(p.x, -1.5f, 1e-3);
  EXPECT_NEAR(p.z, 100, 1e-3);
  // The aspect ratio is 1 because the map is square.
  const Mat4 viewProj = camera.projectionMatrix(1) * camera.viewMatrix();
  float widest = 0;
  for (const Vec3& s : spots) {
    const glm::vec4 clip = viewProj * glm::vec4(s, 1);
    // After the division by w, the picture spans -1 to 1 on both axes, so a magnitude below 1 lies
    // inside it.
    const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    EXPECT_LT(std::abs(ndc.x), 1.0f) << s.x << " " << s.z;
    EXPECT_LT(std::abs(ndc.y), 1.0f) << s.x << " " << s.z;
    widest = std::max({widest, std::abs(ndc.x), std::abs(ndc.y)});
  }
  // The upper limit alone would also accept a camera placed far too high.
  EXPECT_GT(widest, 0.8f) << "the level fills most of the map";
}

}  // namespace
}  // namespace wr

namespace wr {
namespace {

// The traffic as dots where the cars are (cars off the map left off), and the way to go as dots
// from the vehicle along the rest of the level's route to the zone the finish marker points at.
struct TrafficMap : MinimapFixture {
  Scene& scene() { return *fx.engine().activeScene(); }
  SceneObject& car;
  SceneObject& zone;
  LookAtTarget& marker;
  TrafficMap()
      : car(scene().createObject("Car")), zone(scene().createObject("Zone")),
        marker(scene().createObject("Marker").addComponent<LookAtTarget>()) {
    camera->transform().setPositionAndRotation({0, 100, 0}, math::euler({90, 0, 0}));
    car.setTag("Player");
    zone.transform().setPosition({40, 0, 40});
  }
  // Begins the minimap again, now that the level's objects are there.
  void begin() {
    map->begin();
    marker.target = &zone;
  }
  // Quads drawn in the colour, dots' middles.
  std::vector<Vec2> dots(const RecordingOverlay& o, const Color& color) const {
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < o.quads.size(); ++i)
      if (o.quadColors[i] == color) out.push_back((o.quads[i][0] + o.quads[i][2]) / 2.0f);
    return out;
  }
  Vec2 onMap(const Vec3& p) const { return map->onMap({1024, 464, 256, 256}, p); }
};

TEST(MinimapTraffic, EachCarOnTheMapIsADotWhereItIsAndTheArrowIsDrawnOverThem) {
  TrafficMap m;
  const Vec3 spots[] = {{10, 0, 5}, {-30, 0, 20}, {400, 0, 0}};  // the last one off the map
  for (int i = 0; i < 3; ++i) {
    SceneObject& t = m.scene().createObject("Traffic" + std::to_string(i));
    t.setTag("Enemy");
    t.addComponent<RigidBody>();
    t.transform().setPosition(spots[i]);
    m.scene().createObject("Shell", &t).setTag("Enemy");  // a car's collider, not a second car
  }
  m.begin();
  RecordingOverlay overlay;
  m.map->overlayPass(overlay);
  const std::vector<Vec2> dots = m.dots(overlay, m.map->trafficColor);
  ASSERT_EQ(dots.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(dots[i].x, m.onMap(spots[i]).x, 0.01f);
    EXPECT_NEAR(dots[i].y, m.onMap(spots[i]).y, 0.01f);
  }
  EXPECT_EQ(overlay.quadColors.back(), m.map->markerColor) << "the arrow last, on top";
}

TEST(MinimapTraffic, TheRouteRunsFromTheVehicleOverThePointsStillAheadToTheZone) {
  TrafficMap m;
  SceneObject& route = m.scene().createObject("PlayerRoute");
  const Vec3 points[] = {{0, 0, 0}, {0, 0, 30}, {30, 0, 30}};
  for (const Vec3& p : points) m.scene().createObject("Point", &route).transform().setPosition(p);
  m.map->routeObjects = {"OtherLevelsRoute", "PlayerRoute"};
  m.begin();
  struct Case {
    const char* what;
    Vec3 vehicle;
    std::vector<Vec3> way;
  } cases[] = {
      {"behind the start", {0, 0, -1}, {{0, 0, -1}, {0, 0, 0}, {0, 0, 30}, {30, 0, 30}, {40, 0, 40}}},
      {"just past the start", {0, 0, 1}, {{0, 0, 1}, {0, 0, 30}, {30, 0, 30}, {40, 0, 40}}},
      {"halfway up the first leg", {0, 0, 16}, {{0, 0, 16}, {0, 0, 30}, {30, 0, 30}, {40, 0, 40}}},
      {"past the corner", {12, 0, 30}, {{12, 0, 30}, {30, 0, 30}, {40, 0, 40}}},
      {"at the route's end", {31, 0, 31}, {{31, 0, 31}, {30, 0, 30}, {40, 0, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.car.transform().setPosition(c.vehicle);
    const std::vector<Vec3>& way = m.map->routeAhead();
    ASSERT_EQ(way.size(), c.way.size());
    for (std::size_t i = 0; i < way.size(); ++i) EXPECT_LT(glm::distance(way[i], c.way[i]), 1e-3f) << i;
  }
  // Drawn as evenly spaced dots along those legs, on the map.
  m.car.transform().setPosition({0, 0, 16});
  RecordingOverlay overlay;
  m.map->overlayPass(overlay);
  const std::vector<Vec2> dots = m.dots(overlay, m.map->routeColor);
  const float pxPerMetre = 128 / (100 * std::tan(30 * math::kDegToRad));
  const float legs = (14 + 30 + std::sqrt(200.0f)) * pxPerMetre;
  EXPECT_NEAR(static_cast<float>(dots.size()), legs / m.map->routeDotSpacing, 1.5f);
  for (std::size_t i = 1; i < dots.size(); ++i) EXPECT_LE(glm::distance(dots[i], dots[i - 1]), m.map->routeDotSpacing + 0.01f);
  // Without a route, straight to the zone; without a marked zone, nothing.
  m.map->routeObjects.clear();
  m.begin();
  EXPECT_EQ(m.map->routeAhead().size(), 2u);
  m.marker.target = nullptr;
  EXPECT_TRUE(m.map->routeAhead().empty());
}

}  // namespace
}  // namespace wr
