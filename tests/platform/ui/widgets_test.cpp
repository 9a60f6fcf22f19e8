// Widget rules that do not need a pointer: slider clamping and the scene fields of the widgets.
#include <filesystem>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "platform/render/texture.h"

#include "platform/audio/audio_mixer.h"
#include "platform/platform_components.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/toggle.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// The bounds are set before setValue(), which clamps against them. In the reversed range 10..0 the
// value 3 lies between the bounds and is kept, and it normalizes to (3 - 10) / (0 - 10) = 0.7.
// Clamping therefore has to order the bounds first, while normalizing keeps them as given.
TEST(SliderValue, StaysInsideItsRangeAndNormalizesAgainstIt) {
  struct Case {
    float min, max, set, value, normalized;
  } cases[] = {
      {0, 100, 25, 25, 0.25f},
      {0, 100, 150, 100, 1},
      {0, 100, -5, 0, 0},
      {10, 20, 15, 15, 0.5f},
      {5, 5, 7, 5, 0},     // an empty range: no division by zero
      {10, 0, 3, 3, 0.7f},  // a range given the wrong way round still clamps
  };
  for (const Case& c : cases) {
    Slider s;
    s.minValue = c.min;
    s.maxValue = c.max;
    s.setValue(c.set);
    EXPECT_FLOAT_EQ(s.value, c.value) << c.min << ".." << c.max << " set " << c.set;
    EXPECT_NEAR(s.normalized(), c.normalized, 1e-6f) << c.min << ".." << c.max << " set " << c.set;
  }
}

TEST(SliderValue, LoweringTheMaximumPullsTheValueDown) {
  Slider s;
  s.maxValue = 100;
  s.setValue(80);
  // The setter has to clamp the value again: 80 is above the new maximum and becomes 50, which is
  // the full end of the range.
  s.setMaxValue(50);
  EXPECT_FLOAT_EQ(s.value, 50);
  EXPECT_FLOAT_EQ(s.normalized(), 1);
}

TEST(UiSceneFields, WidgetsReadTheirFieldsAndRejectBadOnes) {
  // The scene text names components by type, so the types are registered before any scene is
  // loaded.
  registerUiComponents();
  test::EngineFixture fx;
  Scene& scene = fx.sceneFromText(R"({"name": "W", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Fuel", "components": [{"type": "Slider", "maxValue": 30, "value": 45}]},
    {"name": "Time", "components": [{"type": "TextLabel", "text": "01:30", "fontSize": 48, "align": 2, "color": "#ff0000"}]},
    {"name": "Pause", "components": [{"type": "Button", "interactable": false}, {"type": "Image", "spritePath": "../../etc/passwd"}]}
  ]}]})");
  auto* fuel = scene.find("Fuel")->getComponent<Slider>();
  EXPECT_FLOAT_EQ(fuel->value, 30);  // a scene value past the maximum is pulled in
  auto* label = scene.find("Time")->getComponent<TextLabel>();
  EXPECT_EQ(label->text, "01:30");
  // Scenes store the alignment as a number, so the 2 behind TextAlign::Right is part of the scene
  // format and renumbering the enum would change existing scenes.
  EXPECT_EQ(label->align, TextAlign::Right);
  EXPECT_FLOAT_EQ(label->color.r, 1);
  auto* pause = scene.find("Pause")->getComponent<Button>();
  EXPECT_FALSE(pause->isInteractable());
  pause->pressFromPlayer();  // as an input script's "press" would
  EXPECT_FALSE(pause->isPressed());
  // A sprite path that climbs out of the assets is refused.
  EXPECT_EQ(scene.find("Pause")->getComponent<Image>()->spritePath, "");

  // Both scenes must fail to load with a message: the first gives isOn a number instead of true or
  // false, the second points onClick at an object that the scene does not contain.
  EXPECT_NE(fx.loadError(R"({"name": "B", "objects": [{"name": "X", "components": [{"type": "Toggle", "isOn": 1}]}]})"), "");
  EXPECT_NE(fx.loadError(R"({"name": "B", "objects": [{"name": "X", "components": [
    {"type": "Button", "onClick": {"target": "Nowhere", "action": "Button.Press"}}]}]})"), "");
}

TEST(UiClicks, APressOnAnInteractableButtonOrToggleClicksUnlessAllAudioIsPaused) {
  registerUiComponents();
  test::EngineFixture fx;
  Scene& scene = fx.sceneFromText(R"({"name": "W", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [{"type": "Button"}]},
    {"name": "Music", "components": [{"type": "Toggle"}]},
    {"name": "Locked", "components": [{"type": "Button", "interactable": false}]},
    {"name": "Quiet", "components": [{"type": "Button", "clickSound": ""}]}
  ]}]})");
  AudioMixer& mixer = AudioMixer::global();
  mixer.stopAll();
  auto press = [&](const char* name) {
    SceneObject* o = scene.find(name);
    if (auto* b = o->getComponent<Button>()) b->pressFromPlayer(), b->releaseFromPlayer();
    if (auto* t = o->getComponent<Toggle>()) t->pressFromPlayer(), t->releaseFromPlayer();
  };
  press("Play");
  press("Music");
  EXPECT_EQ(mixer.voiceCount(), 2u);
  press("Locked");
  press("Quiet");
  EXPECT_EQ(mixer.voiceCount(), 2u);
  fx.engine().setAudioPaused(true);
  press("Play");
  EXPECT_EQ(mixer.voiceCount(), 2u);
  mixer.stopAll();
}

TEST(ImageSprite, LoadsFromTheAssetsWhenCreatedAndLogsAMissingFile) {
  registerUiComponents();
  const auto dir = std::filesystem::temp_directory_path() / "wr_image_sprite_test";
  std::filesystem::create_directories(dir / "textures");
  // Two by three pixels of four bytes each. The sides differ so that swapped width and height
  // would show up; the first pixel is opaque red and the rest are zero.
  const unsigned char pixels[2 * 3 * 4] = {255, 0, 0, 255};
  ASSERT_TRUE(stbi_write_png((dir / "textures/badge.png").string().c_str(), 2, 3, 4, pixels, 2 * 4));

  test::EngineFixture fx(dir);
  std::vector<std::string> lines;
  // The sink is added before the scene is loaded, because the missing file is reported while the
  // images are being created.
  fx.engine().log().addSink([&](const LogLine& l) { lines.push_back(l.tag + ": " + l.text); });
  Scene& scene = fx.sceneFromText(R"({"name": "S", "objects": [
    {"name": "Badge", "components": [{"type": "Image", "spritePath": "textures/badge.png"}]},
    {"name": "Map", "components": [{"type": "Image", "spritePath": "rt:minimap_sprite_test:64x32"}]},
    {"name": "Gone", "components": [{"type": "Image", "spritePath": "textures/missing.png"}]},
    {"name": "Plain", "components": [{"type": "Image"}]}]})");
  // No frame has run since the load, so a sprite found here was set while the scene was being
  // created.
  const Texture* badge = scene.find("Badge")->getComponent<Image>()->sprite;
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->width(), 2);
  EXPECT_EQ(badge->height(), 3);
  const Texture* map = scene.find("Map")->getComponent<Image>()->sprite;
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->width(), 64);
  EXPECT_EQ(scene.find("Gone")->getComponent<Image>()->sprite, nullptr);
  EXPECT_EQ(scene.find("Plain")->getComponent<Image>()->sprite, nullptr);
  // Just the missing file is reported. The image without a path also has no sprite, but that is a
  // normal state and must not log anything.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("missing.png"), std::string::npos) << lines[0];
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wr
