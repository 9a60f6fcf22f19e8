// A key taps an on-screen control only where a finger on it would reach it, once per press, and
// one control per press.
#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "platform/input.h"
#include "platform/platform_components.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct TapRecorder : Component {
  std::vector<int> taps;  // the argument of each tapped control, in order
  void Tapped(int which) { taps.push_back(which); }
  static void describe(ComponentFields<TapRecorder>& f) { f.action("Tapped", &TapRecorder::Tapped); }
};

// Once armed, opens the menu in the frame the key goes down, as a pause would.
struct MenuOpener : Component {
  SceneObject* menu = nullptr;
  bool armed = false;
  void frameTick() override {
    if (armed && engine().input().keyDown("Escape")) menu->setActive(true);
  }
  static void describe(ComponentFields<MenuOpener>& f) { f.field("menu", &MenuOpener::menu); }
};

// Pause (1) in a corner; the menu's Resume (2) elsewhere under a full-screen backdrop that hides
// Pause while the menu is open. Both answer Escape, as the race's HUD has it.
const char* kHud = R"({"name": "Hud", "objects": [
  {"name": "Recorder", "components": [{"type": "TapRecorder"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Pause", "components": [
      {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-60, -60], "sizeDelta": [80, 80]},
      {"type": "Image"},
      {"type": "Button", "onClick": {"target": "Recorder", "action": "TapRecorder.Tapped", "argument": 1}},
      {"type": "KeyShortcut", "key": "Escape"}]},
    {"name": "Opener", "components": [{"type": "MenuOpener", "menu": "Canvas/Menu"}]},
    {"name": "Menu", "active": false, "components": [{"type": "CanvasGroup"}], "children": [
      {"name": "Backdrop", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]},
      {"name": "Resume", "components": [
        {"type": "UiRect", "sizeDelta": [200, 80]},
        {"type": "Image"},
        {"type": "Button", "onClick": {"target": "Recorder", "action": "TapRecorder.Tapped", "argument": 2}},
        {"type": "KeyShortcut", "key": "Escape"}]}]}
  ]}]})";

class KeyShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiComponents();
    registerInputComponents();
    ComponentRegistry::global().add<TapRecorder>("TapRecorder");
    ComponentRegistry::global().add<MenuOpener>("MenuOpener");
    scene = &fx.sceneFromText(kHud);
    ASSERT_NE(scene->find("Recorder"), nullptr);
    fx.frames(1);
    rec = scene->find("Recorder")->getComponent<TapRecorder>();
  }
  // One press of the key, held over a frame, let go in the next.
  void press(const char* key = "Escape") {
    fx.engine().input().pressKey(key);
    fx.frames(1);
    fx.engine().input().releaseKey(key);
    fx.frames(1);
  }
  SceneObject& menu() { return *scene->find("Opener")->getComponent<MenuOpener>()->menu; }

  test::EngineFixture fx;
  Scene* scene = nullptr;
  TapRecorder* rec = nullptr;
};

TEST_F(KeyShortcutTest, TheKeyTapsTheControlAFingerWouldReach) {
  press();
  EXPECT_EQ(rec->taps, std::vector<int>{1});
  press("Space");  // another key: nothing
  EXPECT_EQ(rec->taps, std::vector<int>{1});
  // Held over many frames: one tap.
  fx.engine().input().pressKey("Escape");
  fx.frames(5);
  fx.engine().input().releaseKey("Escape");
  EXPECT_EQ(rec->taps, (std::vector<int>{1, 1}));

  // With the menu open its backdrop covers Pause: the key reaches Resume instead.
  menu().setActive(true);
  press();
  EXPECT_EQ(rec->taps, (std::vector<int>{1, 1, 2}));
  // A shut group: a finger gets nowhere, and neither does the key.
  menu().getComponent<CanvasGroup>()->interactable = false;
  press();
  EXPECT_EQ(rec->taps, (std::vector<int>{1, 1, 2}));
}

// The menu opens in the middle of the frame that took the press; the same press must not go on
// to tap the control that has just come up.
TEST_F(KeyShortcutTest, OnePressTapsOneControlEvenWhenAnotherComesUpInTheSameFrame) {
  menu().setActive(true);
  fx.frames(1);  // its controls begin
  menu().setActive(false);
  // The opener ticks after Pause and before Resume, in scene order.
  scene->find("Opener")->getComponent<MenuOpener>()->armed = true;
  press();
  EXPECT_EQ(rec->taps, std::vector<int>{1});
}

}  // namespace
}  // namespace wr
