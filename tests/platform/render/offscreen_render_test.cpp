// Real frames drawn by the GL renderer into an offscreen surface (SDL's "offscreen" driver on
// EGL, no display needed) and read back at a few pixels.
#include <gtest/gtest.h>

#include "platform/ui/text_label.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>

#include "platform/component_registry.h"
#include "platform/effects/particle_system.h"
#include "platform/effects/wheel_effects.h"
#include "platform/overlay.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"
#include "platform/platform_components.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "support/engine_fixture.h"
#include "support/gl_context.h"

namespace wr {
namespace {

constexpr int W = 320, H = 180;

// Draws one texture into a screen rectangle in the overlay pass, as the minimap does.
struct OverlayPicture : Component {
  const Texture* texture = nullptr;
  ScreenRect rect{0, 0, 0, 0};
  int depthToUse = 0;
  Color tint{1, 1, 1, 1};
  void overlayPass(Overlay& o) override {
    o.setDepth(depthToUse);
    Material m;
    m.color = tint;
    o.drawTexture(rect, texture, &m);
  }
};

// Draws one quad of a colour in the overlay pass, as the minimap draws the vehicle's arrow.
struct OverlayQuad : Component {
  Vec2 corners[4] = {};
  Color color{1, 1, 1, 1};
  void overlayPass(Overlay& o) override { o.drawQuad(corners, color); }
};

// Sky-blue background, a red crate in the middle, a sun, a yellow label at the top left, and a
// second camera that draws the crate unlit into a render texture.
const char* kScene = R"({"name": "Shot", "objects": [
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "intensity": 1}]},
  {"name": "Main Camera", "position": [0, 1, -6], "components": [
    {"type": "Camera", "backgroundColor": [0.2, 0.4, 0.8], "depth": 1}]},
  {"name": "MapCamera", "position": [0, 10, 1], "rotation": [90, 0, 0], "components": [
    {"type": "Camera", "targetTexture": "rt:offscreen-test-map:64x64", "replacementUnlit": true,
     "backgroundColor": [0, 0, 0]}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": 4, "size": [40, 1, 40], "color": [0.3, 0.6, 0.3]}]},
  {"name": "Crate", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "size": [2, 2, 2], "color": [1, 0, 0]}]},
  {"name": "Behind", "position": [0, 1, -20], "components": [{"type": "MeshRenderer", "color": [0, 1, 0]}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [320, 180]}], "children": [
    {"name": "Label", "components": [
      {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [120, 40]},
      {"type": "TextLabel", "text": "HOLA", "fontSize": 30, "color": [1, 1, 0], "bold": true, "align": 0}]}]}
]})";

struct Rgb {
  int r, g, b;
};

class OffscreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests never need a display: the offscreen driver renders through EGL on Mesa.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    surface_ = GlSurface::create({.title = "test", .width = W, .height = H, .visible = false, .resizable = false}, error);
    if (!surface_) {
      WR_NO_GL_CONTEXT(error);
    }
    registerPlatformComponents();
    ComponentRegistry::global().add<OverlayPicture>("OverlayPicture");
    ComponentRegistry::global().add<OverlayQuad>("OverlayQuad");
    renderer_ = std::make_unique<GlRenderer>(fx_.engine());
    ASSERT_TRUE(renderer_->ok());
    renderer_->setScreenSize(W, H);
    fx_.engine().setRenderer(renderer_.get());
    fx_.sceneFromText(kScene);
  }
  void TearDown() override {
    if (renderer_) fx_.engine().setRenderer(nullptr);
  }
  Scene& scene() { return *fx_.engine().activeScene(); }
  void frame() {
    fx_.frames(1);
    pixels_ = renderer_->readScreen(w_, h_);
  }
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * w_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  MeshRenderer& crate() { return *scene().find("Crate")->getComponent<MeshRenderer>(); }

  test::EngineFixture fx_;
  std::unique_ptr<GlSurface> surface_;
  std::unique_ptr<GlRenderer> renderer_;
  std::vector<std::uint8_t> pixels_;
  int w_ = 0, h_ = 0;
};

TEST_F(OffscreenRender, ShowsTheSkyALitObjectAndALabelsInk) {
  frame();
  ASSERT_EQ(w_, W);
  const Rgb sky = at(W - 5, 5);
  EXPECT_NEAR(sky.r, 51, 3);
  EXPECT_NEAR(sky.g, 102, 3);
  EXPECT_NEAR(sky.b, 204, 3);

  const Rgb box = at(W / 2, H / 2);
  EXPECT_GT(box.r, 90);
  EXPECT_LT(box.g, 30);
  EXPECT_LT(box.b, 30);

  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const Rgb p = at(x, y);
      if (p.r > 200 && p.g > 200 && p.b < 80) ++ink;
    }
  EXPECT_GT(ink, 50) << "the label's yellow letters are missing";
  // The object behind the camera was not sent to the GPU.
  EXPECT_GE(renderer_->stats().culled, 1);
}

TEST_F(OffscreenRender, MaterialColourRendererSwitchAndLightIntensityShow) {
  frame();
  const Rgb lit = at(W / 2, H / 2);

  scene().find("Sun")->getComponent<Light>()->intensity = 0;
  frame();
  const Rgb dark = at(W / 2, H / 2);
  EXPECT_LT(dark.r, lit.r - 30) << "a sun without intensity still lights the crate";

  crate().material().color = Color{0, 0, 1, 1};
  frame();
  EXPECT_GT(at(W / 2, H / 2).b, 20);  // ambient light only
  EXPECT_LT(at(W / 2, H / 2).r, 10);

  crate().setEnabled(false);
  frame();
  const Rgb behind = at(W / 2, H / 2);  // the ground or the sky, but no crate
  EXPECT_LT(behind.b, 220);
  EXPECT_FALSE(behind.r < 10 && behind.g < 10 && behind.b > 40) << "a disabled renderer still draws";
}

TEST_F(OffscreenRender, ACameraDrawsUnlitIntoItsTextureAndTheOverlayShowsIt) {
  auto* rtCamera = scene().find("MapCamera")->getComponent<Camera>();
  RenderTexture* map = rtCamera->targetTexture;
  ASSERT_NE(map, nullptr);
  auto& picture = scene().find("Canvas")->addComponent<OverlayPicture>();
  picture.texture = map;
  picture.rect = {W - 64, H - 64, 64, 64};
  frame();

  ASSERT_TRUE(renderer_->readBack(*map));
  // Seen from above, unlit: the crate's exact colour in the middle, flat ground around it.
  auto texel = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * map->width() + x) * 4;
    return Rgb{map->pixels()[i], map->pixels()[i + 1], map->pixels()[i + 2]};
  };
  const Rgb mid = texel(32, 32);
  EXPECT_EQ(mid.r, 255);
  EXPECT_EQ(mid.g, 0);
  const Rgb edge = texel(2, 2);
  EXPECT_NEAR(edge.g, 153, 2);  // 0.6 green, no shading

  // The overlay put the texture into the bottom-right corner of the screen.
  const Rgb shown = at(W - 32, H - 32);
  EXPECT_GT(shown.r, 240);
  EXPECT_LT(shown.g, 15);
  // Lower overlay depths end on top.
  auto& cover = scene().find("Canvas")->addComponent<OverlayPicture>();
  cover.rect = picture.rect;
  cover.tint = Color{0, 0, 0, 1};
  cover.depthToUse = 5;  // under the map
  frame();
  EXPECT_GT(at(W - 32, H - 32).r, 240);
  cover.depthToUse = -5;  // over it
  frame();
  EXPECT_LT(at(W - 32, H - 32).r, 15);
}

TEST_F(OffscreenRender, ACanvasAboveTheOverlayCoversTheMinimapLikeAFullScreenAdvert) {
  auto& picture = scene().find("Canvas")->addComponent<OverlayPicture>();
  picture.texture = scene().find("MapCamera")->getComponent<Camera>()->targetTexture;
  picture.rect = {W - 64, H - 64, 64, 64};
  SceneObject& advert = scene().createObject("Advert");
  advert.addComponent<Canvas>().sortOrder = Canvas::kAboveOverlay;
  SceneObject& panel = scene().createObject("Panel", &advert);
  auto& fill = panel.addComponent<UiRect>();
  fill.anchorMin = {0, 0};
  fill.anchorMax = {1, 1};
  fill.sizeDelta = {0, 0};
  panel.addComponent<Image>().color = Color{1, 0.5f, 0, 1};
  frame();
  const Rgb corner = at(W - 32, H - 32), middle = at(W / 2, H / 2);
  EXPECT_EQ(corner.r, middle.r) << "the advert, not the minimap, fills the corner";
  EXPECT_NEAR(corner.g, 128, 3);
  scene().find("Advert")->setActive(false);
  frame();
  EXPECT_LT(at(W - 32, H - 32).g, 15) << "without the advert the minimap shows again";
}

// A progress ring fills clockwise from the top, a bar from the left, a label's outline rims its
// letters, and an overlay quad shows over the frame.
TEST_F(OffscreenRender, ImageFillsLabelOutlinesAndOverlayQuadsShow) {
  auto addImage = [&](const char* name, ScreenRect r, ImageFill fill, float amount, float ring) {
    SceneObject& o = scene().createObject(name, scene().find("Canvas"));
    auto& rect = o.addComponent<UiRect>();
    rect.anchorMin = rect.anchorMax = {0, 1};
    rect.pivot = {0, 1};
    rect.anchoredPosition = {r.x, -r.y};
    rect.sizeDelta = {r.width, r.height};
    auto& img = o.addComponent<Image>();
    img.color = Color{1, 0, 1, 1};
    img.fillMethod = fill;
    img.fillAmount = amount;
    img.ringWidth = ring;
  };
  addImage("Ring", {20, 60, 80, 80}, ImageFill::Radial, 0.25f, 0.3f);  // a quarter: top to right
  addImage("Bar", {200, 60, 100, 20}, ImageFill::Horizontal, 0.5f, 0);
  TextLabel* label = scene().find("Label")->getComponent<TextLabel>();
  label->color = Color{1, 1, 1, 1};
  auto& quad = scene().find("Canvas")->addComponent<OverlayQuad>();
  const Vec2 corners[4] = {{200, 120}, {240, 120}, {240, 160}, {200, 160}};
  std::copy(std::begin(corners), std::end(corners), quad.corners);
  quad.color = Color{0, 1, 1, 1};
  auto magenta = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b > 200; };
  auto darkInLabel = [&] {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x)
        if (const Rgb p = at(x, y); p.r < 40 && p.g < 40 && p.b < 40) ++n;
    return n;
  };
  frame();
  const int darkWithout = darkInLabel();
  // Ring centre (60, 100), outer radius 40, inner 28: sample at radius 34.
  EXPECT_TRUE(magenta(at(60 + 24, 100 - 24))) << "the first quarter, up to the right";
  EXPECT_FALSE(magenta(at(60 - 24, 100 + 24))) << "the third quarter stays empty";
  EXPECT_FALSE(magenta(at(60 + 24, 100 + 24))) << "the second quarter stays empty";
  EXPECT_FALSE(magenta(at(60 + 5, 100 - 5))) << "a ring, not a disc";
  EXPECT_TRUE(magenta(at(220, 70)));
  EXPECT_FALSE(magenta(at(280, 70))) << "half a bar";
  const Rgb q = at(220, 140);
  EXPECT_TRUE(q.r < 30 && q.g > 220 && q.b > 220) << "the overlay's quad";

  label->outlineWidth = 2;
  label->outlineColor = Color{0, 0, 0, 1};
  frame();
  EXPECT_GT(darkInLabel(), darkWithout + 50) << "the outline rims the letters";
}

TEST_F(OffscreenRender, QualityLevelsSwitchAtRunTimeAndDiffer) {
  std::vector<std::vector<std::uint8_t>> shots;
  // The high level multisamples, unless the renderer is told not to (as on a CPU renderer): then
  // its edges are filtered as the lower levels' are, on the way onto the screen of its own size.
  const struct {
    int level;
    bool multisampling;
    int samples, blits;
  } cases[] = {{2, true, 4, 1}, {0, true, 0, 2}, {1, true, 0, 2}, {2, false, 0, 1}};
  for (const auto& c : cases) {
    renderer_->setMultisampling(c.multisampling);
    fx_.engine().setQualityLevel(c.level);
    frame();
    const auto& s = renderer_->stats();
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.multisampling ? "" : " without multisampling"));
    EXPECT_EQ(s.sceneWidth, static_cast<int>(std::lround(W * qualityProfile(c.level).renderScale)));
    EXPECT_EQ(s.samples, c.samples);
    // The multisampled scene of the screen's size resolves straight onto it; a scaled one
    // without samples is filtered at its own size and then stretched onto it.
    EXPECT_EQ(s.blits, c.blits);
    EXPECT_EQ(s.edgeFilter, c.samples == 0);
    if (c.level == 0) EXPECT_EQ(s.shadows, 0);
    else EXPECT_GT(s.shadows, 0) << "the crate casts no shadow";
    shots.push_back(pixels_);
  }
  EXPECT_NE(shots[0], shots[1]);
  EXPECT_NE(shots[1], shots[2]);
  EXPECT_NE(shots[0], shots[3]) << "the high level multisampled whatever it was told";
}

// A tilted crate against the plain background: at every level some pixels along its edges are
// neither the crate's colour nor the background's, where stair steps would show only the two.
TEST_F(OffscreenRender, EveryQualityLevelSmoothsTheEdges) {
  // Level with the camera, so that only the crate's front face shows, over the sky.
  scene().find("Main Camera")->transform().setPosition({0, 2.5f, -6});
  scene().find("Crate")->transform().setPositionAndRotation({0, 2.5f, 0}, math::euler(0, 0, 20));
  const auto close = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24; };
  for (int level : {0, 1, 2, 3}) {
    SCOPED_TRACE(level);
    // 3: the high level without multisampling, as on a CPU renderer.
    renderer_->setMultisampling(level != 3);
    fx_.engine().setQualityLevel(std::min(level, 2));
    frame();
    const Rgb background = at(W - 5, 5), crateFace = at(W / 2, H / 2);
    ASSERT_FALSE(close(background, crateFace));
    int between = 0;
    for (int y = H / 2 - 45; y < H / 2 - 2; ++y)
      for (int x = W / 2 - 40; x < W / 2 + 40; ++x)
        if (!close(at(x, y), background) && !close(at(x, y), crateFace)) ++between;
    EXPECT_GT(between, 40) << "the crate's edges are stair-stepped";
  }
}

// The sky is paler at the horizon than overhead, and a crate near the far clip sinks into the
// horizon's haze, while the same crate under a camera without a sky keeps its colour.
TEST_F(OffscreenRender, ACameraWithASkyGradesItAndFadesTheDistanceIntoItsHaze) {
  Camera& camera = *scene().find("Main Camera")->getComponent<Camera>();
  camera.farClip = 60;
  scene().find("Crate")->transform().setPosition({0, 1, 48});
  scene().find("Sun")->getComponent<Light>()->intensity = 0;  // no glow around the sun either
  frame();
  const Rgb farCrate = at(W / 2, H / 2);
  EXPECT_GT(farCrate.r, farCrate.g + 40) << "without a sky the far crate is still red";

  camera.sky = true;
  frame();
  EXPECT_GE(renderer_->stats().skies, 1);
  const Rgb overhead = at(W - 5, 2), horizon = at(W - 5, H / 2 - 4);
  EXPECT_GT(horizon.r + horizon.g + horizon.b, overhead.r + overhead.g + overhead.b + 60);
  EXPECT_GT(overhead.b, overhead.r + 40) << "overhead is a deeper blue";
  const Rgb hazed = at(W / 2, H / 2);
  EXPECT_LT(std::abs(hazed.r - horizon.r) + std::abs(hazed.g - horizon.g) + std::abs(hazed.b - horizon.b), 40)
      << "the far crate did not fade into the haze";
  // A near one keeps its colour.
  scene().find("Crate")->transform().setPosition({0, 1, 0});
  frame();
  EXPECT_GT(at(W / 2, H / 2).r, at(W / 2, H / 2).g + 40);
}

TEST_F(OffscreenRender, TheCratesShadowDarkensTheGroundBesideIt) {
  fx_.engine().setQualityLevel(2);
  // A high sun behind the crate: its shadow falls on the ground towards the camera.
  scene().find("Sun")->transform().setRotation(math::euler(60, 180, 0));
  scene().find("Main Camera")->transform().setPosition({0, 6, -8});
  scene().find("Main Camera")->transform().lookAt({0, 0, 0});
  frame();
  const auto withShadow = pixels_;
  crate().castShadows = false;
  frame();
  long darker = 0;
  for (std::size_t i = 0; i < pixels_.size(); i += 4)
    if (withShadow[i + 1] + 20 < pixels_[i + 1]) ++darker;
  EXPECT_GT(darker, 200) << "no ground pixel got darker under the crate";
}


// The shadow of casters that keep still is drawn once and kept; one that moves is drawn where it
// is at every frame. Whatever was kept, the picture is the one a renderer that kept nothing draws.
TEST_F(OffscreenRender, KeptShadowsLookLikeFreshOnesWhileCastersStayMoveAndSettle) {
  fx_.engine().setQualityLevel(2);
  scene().find("Sun")->transform().setRotation(math::euler(60, 180, 0));
  scene().find("Main Camera")->transform().setPosition({0, 6, -8});
  scene().find("Main Camera")->transform().lookAt({0, 0, 0});
  auto fresh = [&] {
    GlRenderer other(fx_.engine());
    other.setScreenSize(W, H);
    fx_.engine().setRenderer(&other);
    fx_.frames(1);
    auto picture = other.readScreen(w_, h_);
    fx_.engine().setRenderer(renderer_.get());
    return picture;
  };
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_FALSE(renderer_->stats().shadowMapDrawn) << "nothing moved, yet the still shadows were drawn again";
  EXPECT_EQ(pixels_, fresh());

  scene().find("Crate")->transform().setPosition({3, 1, 0});
  frame();
  EXPECT_EQ(pixels_, fresh()) << "the moved crate's shadow is not where the crate is";
  const auto moved = pixels_;
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(pixels_, moved) << "the crate's shadow changed once it kept still again";

  crate().castShadows = false;
  frame();
  EXPECT_EQ(pixels_, fresh()) << "a kept shadow outlived its caster";
}

// A map camera copies in its kept picture of what keeps still and draws only what moves; after
// any change its texture matches one a fresh renderer draws from scratch.
TEST_F(OffscreenRender, AMapCamerasKeptStillPictureMatchesAFreshOneThroughEveryChange) {
  RenderTexture& map = *scene().find("MapCamera")->getComponent<Camera>()->targetTexture;
  auto drawn = [&](GlRenderer& r) {
    EXPECT_TRUE(r.readBack(map));
    return map.pixels();
  };
  auto fresh = [&] {
    GlRenderer other(fx_.engine());
    other.setScreenSize(W, H);
    fx_.engine().setRenderer(&other);
    fx_.frames(1);
    auto picture = drawn(other);
    fx_.engine().setRenderer(renderer_.get());
    return picture;
  };
  auto settle = [&] {
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(renderer_->stats().stillLayersKept, 1) << "the still objects were drawn again though nothing changed";
  };
  settle();
  EXPECT_EQ(drawn(*renderer_), fresh());

  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"the crate moved", [&] { scene().find("Crate")->transform().setPosition({3, 1, 0}); }},
      {"the ground's colour changed", [&] { scene().find("Ground")->getComponent<MeshRenderer>()->material().color = {0, 0, 1, 1}; }},
      {"the crate was hidden", [&] { scene().find("Crate")->setActive(false); }},
      {"the camera moved", [&] { scene().find("MapCamera")->transform().setPosition({2, 12, 1}); }},
  };
  for (const auto& c : changes) {
    c.make();
    frame();
    EXPECT_EQ(drawn(*renderer_), fresh()) << "just after " << c.change;
    settle();
    EXPECT_EQ(drawn(*renderer_), fresh()) << "once settled after " << c.change;
  }
}

// A speck far down the view covers less than a pixel and is left out; near, it is drawn. The
// level decides how small a speck may be, on the scene's own (scaled) pixels.
TEST_F(OffscreenRender, SpecksUnderAPixelAreLeftOutAndDrawnWhenNear) {
  auto& speck = scene().createObject("Speck").addComponent<MeshRenderer>();
  speck.size = Vec3(0.02f);
  speck.material().color = Color{1, 1, 1, 1};
  struct Case {
    int level;
    float distance;  // metres ahead of the camera
    bool drawn;
  };
  // The speck's radius is 0.017 m; the view is 60 degrees high on 180 rows (high) or 108 (low),
  // which leave out radii under half a pixel and under one pixel.
  const Case cases[] = {{2, 3, true}, {2, 5, true}, {2, 6, false}, {2, 30, false},
                        {0, 1, true}, {0, 1.5f, true}, {0, 2, false}, {0, 3, false}};
  for (const Case& c : cases) {
    fx_.engine().setQualityLevel(c.level);
    speck.transform().setPosition({0, 1, -6 + c.distance});
    frame();
    const int withSpeck = renderer_->stats().drawn;
    speck.setEnabled(false);
    frame();
    const int without = renderer_->stats().drawn;
    speck.setEnabled(true);
    EXPECT_EQ(withSpeck - without, c.drawn ? 1 : 0) << c.level << " at " << c.distance << " m";
  }
}

// A label keeps its laid-out lines while its text stays; a new text is laid out anew.
TEST_F(OffscreenRender, ALabelsNewTextIsLaidOutAnew) {
  auto& label = *scene().find("Label")->getComponent<TextLabel>();
  const std::pair<const char*, int> cases[] = {{"HOLA", 4}, {"HOLA", 4}, {"HI", 2}, {"HOLA AMIGO", 9}, {"", 0}};
  for (auto [text, glyphs] : cases) {
    label.text = text;
    frame();
    EXPECT_EQ(renderer_->stats().glyphs, glyphs) << text;
  }
}

// A still, long-lived emitter that only shows what a test bursts into it.
ParticleSystem& stillEmitter(Scene& scene, const char* name, Color color, float size) {
  auto& p = scene.createObject(name).addComponent<ParticleSystem>();
  p.emissionEnabled = false;
  p.startSpeed = 0;
  p.gravity = 0;
  p.spread = 0;
  p.lifetime = 100;
  p.startSize = size;
  p.color = color;
  return p;
}

bool isMagenta(const Rgb& p) { return p.r > 150 && p.g < 90 && p.b > 150; }

TEST_F(OffscreenRender, ParticlesAndSkidTrailsInViewShowAtEveryQualityLevel) {
  // 250 magenta puffs in a cloud left of the crate, over sky and ground.
  ParticleSystem& cloud = stillEmitter(scene(), "Cloud", Color{1, 0, 1, 1}, 0.25f);
  for (int i = 0; i < 250; ++i) cloud.emitAt(1, {-2.6f + 0.1f * (i % 10), 0.6f + 0.1f * (i / 10 % 5), -2.0f + 0.2f * (i / 50)});
  // A wheel skidding across the ground right of the crate, closer to the camera; its own smoke
  // is cleared so only the trail shows.
  SceneObject& wheelObj = scene().createObject("Wheel");
  auto& wheel = wheelObj.addComponent<WheelEffects>();
  wheel.groundOffset = 0.4f;
  for (int i = 0; i <= 16; ++i) {
    wheelObj.transform().setPosition({1.2f, 0.4f, -4.0f + 0.25f * i});
    wheel.EmitTyreSmoke();
  }
  ASSERT_NE(wheel.smoke, nullptr) << "a wheel without an emitter makes its own tyre smoke";
  wheel.smoke->clear();

  auto rubberPixels = [&](const std::vector<std::uint8_t>& without) {
    int n = 0;
    for (int y = H / 2; y < H; ++y)
      for (int x = W / 2; x < W; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 4 + 1;
        n += pixels_[i] + 50 < without[i] && pixels_[i] < 90;
      }
    return n;
  };
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    fx_.engine().setQualityLevel(level);
    wheelObj.setActive(false);
    frame();
    const auto withoutTrail = pixels_;
    wheelObj.setActive(true);
    frame();
    EXPECT_EQ(renderer_->stats().particles, 250) << "one main camera; the unlit map camera skips them";
    int magenta = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W / 2; ++x) magenta += isMagenta(at(x, y));
    EXPECT_GT(magenta, 400) << "the puffs give no pixels of their colour";
    // The trail: dark tread marks on the green ground below and right of the crate.
    EXPECT_GT(rubberPixels(withoutTrail), 150) << "the skid trail gives no dark pixels";
    EXPECT_GT(renderer_->stats().trailSegments, 10);
  }
  // A mesh renderer switched off beside the emitter hides its particles, as the hose's key 1 does.
  auto& cloudRenderer = scene().find("Cloud")->addComponent<MeshRenderer>();
  cloudRenderer.size = Vec3(0.01f);
  cloudRenderer.setEnabled(false);
  frame();
  EXPECT_EQ(renderer_->stats().particles, 0);
  cloudRenderer.setEnabled(true);
  frame();
  EXPECT_EQ(renderer_->stats().particles, 250);
}

TEST_F(OffscreenRender, AParticleIsASoftDiscBlendedFarToNearAndHiddenBehindSolids) {
  // Seen from the camera at (0, 1, -6), against the sky: a near yellow disc over a far magenta
  // one, set down in that order so that only sorting puts the near one on top; a green disc
  // hides behind the crate.
  ParticleSystem& near = stillEmitter(scene(), "Near", Color{1, 1, 0, 1}, 1.2f);
  ParticleSystem& far = stillEmitter(scene(), "Far", Color{1, 0, 1, 1}, 1.2f);
  near.emitAt(1, {-2.2f, 1.4f, -3});
  far.emitAt(1, {-2.2f * 1.5f, 1.4f + 0.2f, -1.5f});  // on the same line of sight, further off
  ParticleSystem& hidden = stillEmitter(scene(), "Hidden", Color{0, 1, 0, 1}, 1.0f);
  hidden.emitAt(1, {0, 1, 3});
  frame();

  auto solid = [](const Rgb& p) { return p.r > 230 && p.g > 230 && p.b < 40; };
  auto mixed = [](const Rgb& p) { return p.r > 90 && p.g > 90 && p.b > 40 && p.b < 170; };
  int row = -1, left = W, right = -1, solidCount = 0, mixedCount = 0;
  for (int y = 45; y < H && row < 0; ++y)  // below the yellow label
    for (int x = 0; x < W / 2; ++x)
      if (solid(at(x, y))) row = y;
  ASSERT_GE(row, 0) << "no yellow: the far disc was drawn over the near one";
  // Scan the disc's widest row.
  int cy = row;
  for (int y = row; y < H; ++y) {
    int n = 0;
    for (int x = 0; x < W / 2; ++x) n += solid(at(x, y));
    if (n > solidCount) {
      solidCount = n;
      cy = y;
    }
  }
  for (int x = 0; x < W / 2; ++x) {
    const Rgb p = at(x, cy);
    if (solid(p) || mixed(p)) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
    mixedCount += mixed(p);
  }
  EXPECT_GT(solidCount, 10);
  EXPECT_GE(mixedCount, 4) << "a hard edge: no pixels part disc, part sky";
  const int centre = (left + right) / 2, radius = (right - left) / 2;
  ASSERT_GT(radius, 8);
  const Rgb middle = at(centre, cy);
  EXPECT_TRUE(solid(middle)) << "the far disc shows through the middle of the near one";
  // Round: the corner of the disc's square shows the sky.
  const int off = radius * 4 / 5;
  EXPECT_GT(at(centre - off, cy - off).b, 170) << "the disc fills its square";
  // Behind the crate: no green in its middle.
  EXPECT_LT(at(W / 2, H / 2).g, 30) << "a particle behind a solid shows through it";
}

}  // namespace
}  // namespace wr
