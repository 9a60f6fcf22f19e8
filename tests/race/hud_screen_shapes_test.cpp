// The race HUD where a phone puts it: in the landscape band of a window taller than wide
// (1080x2340 held upright), beside a camera cutout (2400x1080 with a 132-pixel inset on the
// left) and on a phone's dense screen. Every control lies inside the UI's area, none under the
// inset, none on another or on the minimap, the texts shown while driving clear of them, and on
// a phone the pads a thumb presses are at least 9 mm across.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/race_flow_fixture.h"
#include "platform/render/screen_layout.h"
#include "platform/ui/ui_rect.h"

namespace wr::test {
namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(ScreenLayout, BandsATallWindowAndKeepsTheUiClearOfTheInsets) {
  struct Case {
    int w, h;
    SafeAreaInsets insets;
    PixelRect scene, ui;
  } cases[] = {
      {2340, 1080, {}, {0, 0, 2340, 1080}, {0, 0, 2340, 1080}},
      {1080, 2340, {}, {0, 866, 1080, 607}, {0, 866, 1080, 607}},
      {2400, 1080, {132, 0, 0, 0}, {0, 0, 2400, 1080}, {132, 0, 2268, 1080}},
      {2400, 1080, {0, 0, 132, 48}, {0, 0, 2400, 1080}, {0, 0, 2268, 1032}},
      // Upright with the cutout at the top: the band is clear of it already.
      {1080, 2340, {0, 132, 0, 0}, {0, 866, 1080, 607}, {0, 866, 1080, 607}},
      {1080, 2340, {0, 900, 0, 0}, {0, 866, 1080, 607}, {0, 900, 1080, 573}},
      {1080, 1080, {}, {0, 0, 1080, 1080}, {0, 0, 1080, 1080}},  // square is not taller than wide
      // Insets beyond the screen leave the UI a pixel rather than a negative size.
      {800, 480, {900, 0, 900, 0}, {0, 0, 800, 480}, {799, 0, 1, 480}},
  };
  for (const Case& c : cases) {
    const ScreenLayout l = layoutScreen(c.w, c.h, c.insets);
    EXPECT_EQ(l.scene, c.scene) << c.w << "x" << c.h << " inset " << c.insets.left << "," << c.insets.top;
    EXPECT_EQ(l.ui, c.ui) << c.w << "x" << c.h << " inset " << c.insets.left << "," << c.insets.top;
  }
  EXPECT_TRUE(layoutScreen(2340, 1080).fillsWindow());
  EXPECT_FALSE(layoutScreen(1080, 2340).fillsWindow());
}

class HudScreenShapes : public RaceFlowFixture {
 protected:
  void SetUp() override {
    startRace(1);
    frames(1);
  }
  // In window pixels: laid out in the UI's area, then placed where that area is.
  ScreenRect rectOf(const std::string& path, const ScreenLayout& l) {
    SceneObject* o = at("HUD/" + path);
    EXPECT_NE(o, nullptr) << path;
    ScreenRect r = o ? uiScreenRect(*o, l.ui.width, l.ui.height) : ScreenRect{};
    r.x += static_cast<float>(l.ui.x);
    r.y += static_cast<float>(l.ui.y);
    return r;
  }
};

struct Shape {
  const char* name;
  ScreenLayout layout;
  float dpi;
};

TEST_F(HudScreenShapes, EveryControlInsideTheUiAreaAndNoneOnAnotherOrOnTheMinimap) {
  const std::vector<Shape> shapes = {
      {"1280x720 desktop", layoutScreen(1280, 720), 96},
      {"2340x1080 phone", layoutScreen(2340, 1080), 400},
      {"2400x1080 cutout left", layoutScreen(2400, 1080, {132, 0, 0, 0}), 400},
      {"2400x1080 cutout right", layoutScreen(2400, 1080, {0, 0, 132, 0}), 400},
      {"1080x2340 upright", layoutScreen(1080, 2340), 400},
      {"1080x2340 upright, density unknown", layoutScreen(1080, 2340), 0},
  };
  const char* kMinimap = "MinimapArea";  // where the race scene's minimap is drawn
  const std::vector<std::vector<std::string>> screens = {
      {"CraneControls/Left", "CraneControls/Right", "CraneControls/SandButton", "PauseButton",
       "WheelControl/SteeringWheel", "WheelControl/WheelGas", "WheelControl/WheelBrake", "WheelControl/WheelHandBrake",
       kMinimap},
      {"CraneControls/Left", "CraneControls/Right", "CraneControls/SandButton", "PauseButton", "ArrowControl/ArrowLeft",
       "ArrowControl/ArrowRight", "ArrowControl/ArrowUp", "ArrowControl/ArrowDown", "ArrowControl/HandBrake", kMinimap},
      // The refuel mini-game's buttons show over the drive's corner, the map still drawn.
      {"MiniGameControl/WaterButton", "MiniGameControl/RefuelButton", "PauseButton", kMinimap},
      {"EndPanel/NextRaceButton", "EndPanel/RestartButton", "EndPanel/MainMenuButton", "EndPanel/QuitButton"},
  };
  for (const auto& [name, l, dpi] : shapes) {
    engine().setDisplayDpi(dpi);
    const float left = static_cast<float>(l.ui.x), top = static_cast<float>(l.ui.y);
    const float right = left + static_cast<float>(l.ui.width), bottom = top + static_cast<float>(l.ui.height);
    for (const auto& controls : screens) {
      for (std::size_t i = 0; i < controls.size(); ++i) {
        const ScreenRect a = rectOf(controls[i], l);
        EXPECT_TRUE(a.x >= left - 0.01f && a.y >= top - 0.01f && a.x + a.width <= right + 0.01f &&
                    a.y + a.height <= bottom + 0.01f)
            << controls[i] << " leaves the UI's area at " << name << ": " << a.x << "," << a.y << " " << a.width << "x"
            << a.height;
        for (std::size_t j = i + 1; j < controls.size(); ++j)
          EXPECT_FALSE(overlap(a, rectOf(controls[j], l))) << controls[i] << " on " << controls[j] << " at " << name;
      }
    }
    for (const char* text : {"MissionText", "MissionHint", "Speedometer", "JobDonePercent"})
      for (const auto& control : screens[0])
        EXPECT_FALSE(overlap(rectOf(text, l), rectOf(control, l))) << text << " under " << control << " at " << name;
  }
}

// The pads a thumb presses while driving and loading, in millimetres on the screen: at least
// 9 mm each way on a phone of 400 pixels an inch, as they are on a desktop monitor's 1280x720.
TEST_F(HudScreenShapes, OnADensePhoneScreenThePadsAreAtLeastNineMillimetres) {
  const std::vector<std::string> pads = {
      "WheelControl/SteeringWheel", "WheelControl/WheelGas", "WheelControl/WheelBrake", "ArrowControl/ArrowLeft",
      "ArrowControl/ArrowRight",    "ArrowControl/ArrowUp",  "ArrowControl/ArrowDown",  "CraneControls/SandButton"};
  const struct {
    const char* name;
    ScreenLayout layout;
    float dpi;
  } screens[] = {
      {"2340x1080", layoutScreen(2340, 1080), 400},
      {"2400x1080 cutout", layoutScreen(2400, 1080, {132, 0, 0, 0}), 400},
      {"1280x720 desktop", layoutScreen(1280, 720), 96},
  };
  for (const auto& [name, l, dpi] : screens) {
    engine().setDisplayDpi(dpi);
    for (const std::string& pad : pads) {
      const ScreenRect r = rectOf(pad, l);
      const float millimetres = std::min(r.width, r.height) / dpi * 25.4f;
      EXPECT_GE(millimetres, 9.0f) << pad << " at " << name;
    }
  }
  // Without the density the phone's SAND pad was 8.4 mm: the density is what holds it.
  engine().setDisplayDpi(0);
  const ScreenRect sand = rectOf("CraneControls/SandButton", layoutScreen(2340, 1080));
  EXPECT_LT(std::min(sand.width, sand.height) / 400 * 25.4f, 9.0f);
}

}  // namespace
}  // namespace wr::test
