// Where the race HUD puts things, on a desktop window and on a wide phone: buttons of one screen
// never touch, the crane's controls stand apart from the steering and the pedals, and the texts
// shown during the drive stay clear of every control and of the minimap.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/race_flow_fixture.h"
#include "platform/render/font_atlas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace wr::test {
namespace {

// Measures the race HUD's rectangles at two screen sizes and checks the distances between them.
// Each test gets a freshly started level 1, asks rectOf for the rectangle of a control or text at
// a given size, and compares pairs with gap or overlap. The size is passed in as a parameter, so
// one loaded scene serves both screens. Whether a control is showing plays no part in rectOf,
// which lets the wheel and the arrows be measured in the same run.
struct Screen {
  int w, h;
};
constexpr Screen kScreens[] = {{1280, 720}, {2340, 1080}};

// Pixels between two rectangles, 0 when they touch or overlap.
float gap(const ScreenRect& a, const ScreenRect& b) {
  // At most one of the two differences is positive, and both are negative when the spans overlap,
  // hence the floor of 0.
  const float dx = std::max({0.0f, b.x - (a.x + a.width), a.x - (b.x + b.width)});
  const float dy = std::max({0.0f, b.y - (a.y + a.height), a.y - (b.y + b.height)});
  // The larger axis distance counts, not the diagonal: 30 pixels apart across and 10 down gives
  // 30. Clearance along one axis is therefore enough.
  return std::max(dx, dy);
}
// The comparisons are strict, so rectangles that only share an edge do not overlap: with a ending
// at x = 100 and b starting there, 100 < 100 is false.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class HudLayout : public RaceFlowFixture {
 protected:
  void SetUp() override {
    engine().setDisplayDpi(96);  // a desktop monitor's: the layout is the screen's scale alone
    startRace(1);
    frames(1);
  }
  ScreenRect rectOf(const std::string& path, Screen s) {
    SceneObject* o = at("HUD/" + path);
    EXPECT_NE(o, nullptr) << path;
    return o ? uiScreenRect(*o, s.w, s.h) : ScreenRect{};
  }
  const std::vector<std::string> wheel = {"WheelControl/SteeringWheel", "WheelControl/WheelGas", "WheelControl/WheelBrake",
                                          "WheelControl/WheelHandBrake"};
  const std::vector<std::string> arrows = {"ArrowControl/ArrowLeft", "ArrowControl/ArrowRight", "ArrowControl/ArrowUp",
                                           "ArrowControl/ArrowDown", "ArrowControl/HandBrake"};
  const std::vector<std::string> crane = {"CraneControls/Left", "CraneControls/Right", "CraneControls/SandButton"};
};

TEST_F(HudLayout, TheButtonsOfEachScreenStandApart) {
  // Each list holds controls that can be on screen together. The crane and the pause button appear
  // twice because they accompany either steering method, while the wheel and the arrows are never
  // compared with each other.
  const std::vector<std::vector<std::string>> screens = {
      {"EndPanel/NextRaceButton", "EndPanel/RestartButton", "EndPanel/MainMenuButton", "EndPanel/QuitButton"},
      {"QuitMenu/QuitConfirmButton", "QuitMenu/QuitCancelButton"},
      {"CraneControls/Left", "CraneControls/Right", "CraneControls/SandButton", "PauseButton", "WheelControl/SteeringWheel",
       "WheelControl/WheelGas", "WheelControl/WheelBrake", "WheelControl/WheelHandBrake"},
      {"CraneControls/Left", "CraneControls/Right", "CraneControls/SandButton", "PauseButton", "ArrowControl/ArrowLeft",
       "ArrowControl/ArrowRight", "ArrowControl/ArrowUp", "ArrowControl/ArrowDown", "ArrowControl/HandBrake"},
  };
  // Starting j after i takes each pair once and keeps a button from being compared with itself,
  // which would give 0. The margin grows with the height: 12 pixels at 720, 18 at 1080.
  for (Screen s : kScreens)
    for (const auto& buttons : screens)
      for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
          EXPECT_GE(gap(rectOf(buttons[i], s), rectOf(buttons[j], s)), 12 * s.h / 720.0f)
              << buttons[i] << " and " << buttons[j] << " at " << s.w << "x" << s.h;
}

TEST_F(HudLayout, TheCraneIsAThumbsWidthFromTheSteeringAndThePedalsAndTheQuitDialogHasAPanel) {
  for (Screen s : kScreens) {
    for (const auto& set : {wheel, arrows})
      for (const std::string& c : crane)
        for (const std::string& d : set)
          EXPECT_GE(gap(rectOf(c, s), rectOf(d, s)), 150 * s.h / 720.0f) << c << " and " << d << " at " << s.w;
    // The dialog's question and buttons lie on one panel inside the dimmed screen.
    const ScreenRect panel = rectOf("QuitMenu/QuitPanel", s);
    for (const char* part : {"QuitMenu/QuitQuestion", "QuitMenu/QuitConfirmButton", "QuitMenu/QuitCancelButton"}) {
      const ScreenRect r = rectOf(part, s);
      EXPECT_TRUE(r.x >= panel.x && r.y >= panel.y && r.x + r.width <= panel.x + panel.width &&
                  r.y + r.height <= panel.y + panel.height)
          << part << " at " << s.w;
    }
  }
  // The panels of the pause menu (the race's options) and the quit dialog hide what lies behind.
  for (const char* backing : {"HUD/QuitMenu/QuitPanel", "HUD/PauseMenu/PausePanel"}) {
    const Image* panelImage = at(backing)->getComponent<Image>();
    ASSERT_NE(panelImage, nullptr) << backing;
    EXPECT_FLOAT_EQ(panelImage->color.a, 1.0f) << backing;
  }
}

TEST_F(HudLayout, TheTextsOfTheDriveStayClearOfTheControlsAndTheMinimap) {
  for (Screen s : kScreens) {
    std::vector<std::pair<std::string, ScreenRect>> controls;
    for (const auto& set : {wheel, arrows, crane})
      for (const std::string& c : set) controls.emplace_back(c, rectOf(c, s));
    controls.emplace_back("PauseButton", rectOf("PauseButton", s));
    // Where the race scene's minimap is drawn (its mapArea).
    controls.emplace_back("the minimap", rectOf("MinimapArea", s));
    for (const char* text : {"MissionText", "MissionHint", "CountDownText", "Speedometer", "JobDonePercent"})
      for (const auto& [name, r] : controls)
        EXPECT_FALSE(overlap(rectOf(text, s), r)) << text << " runs under " << name << " at " << s.w;
    // The countdown's "go!" and the first hint share a moment.
    EXPECT_FALSE(overlap(rectOf("CountDownText", s), rectOf("MissionHint", s))) << s.w;
  }
}

// Every step hint, the crane's turning tip and the fail reason stay on one line of their label.
TEST_F(HudLayout, TheHintsTheCraneTipAndTheFailReasonEachFitOnOneLine) {
  const struct {
    const char* label;
    std::vector<const char*> texts;
  } labels[] = {
      {"MissionHint",
       {"Drive to the green zone", "Stop in the zone", "Turn the crane to the sand", "Turn the crane to the dumper",
        "Hold SAND", "Carry the sand to the dumper", "Then refuel the excavator"}},
      {"CraneControls/CraneTitle", {"< anticlockwise   clockwise >"}},
      {"EndPanel/FailReasonText", {"Time's up"}},
  };
  // The font the game ships, whatever another test of this process opened before.
  std::string fontError;
  ASSERT_TRUE(FontLibrary::global().open(engine().assetDir(), fontError)) << fontError;
  for (const auto& [path, texts] : labels) {
    const TextLabel* label = at("HUD/" + std::string(path))->getComponent<TextLabel>();
    ASSERT_NE(label, nullptr) << path;
    const BakedFont* font = FontLibrary::global().font(label->bold, static_cast<int>(label->fontSize));
    ASSERT_NE(font, nullptr) << "fonts/ of " << engine().assetDir();
    const float width = rectOf(path, {1280, 720}).width;  // reference pixels on the 1280x720 canvas
    for (const char* t : texts) EXPECT_EQ(font->layout(t, width, 1).size(), 1u) << '"' << t << "\" in " << path;
  }
}

}  // namespace
}  // namespace wr::test
