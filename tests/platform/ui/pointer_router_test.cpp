// Touches and the mouse on the on-screen controls: hit testing with canvas groups, clicks and
// toggles, the draggable steering wheel and arrow buttons writing the named axes, multi-touch.
#include <functional>

#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "platform/input/touch_axis_control.h"
#include "platform/platform_components.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct ClickRecorder : Component {
  int clicks = 0;
  int toggles = 0;
  void Click() { ++clicks; }
  void Toggled() { ++toggles; }
  static void describe(ComponentFields<ClickRecorder>& f) { f.action("Click", &ClickRecorder::Click).action("Toggled", &ClickRecorder::Toggled); }
};

// Screen 1280x720 at the reference resolution, so reference pixels are screen pixels.
// Centres: Wheel (200, 520), Gas (1180, 620), Left (450, 620), Right (600, 620),
// Lower/Upper buttons (640, 360), Sound toggle (640, 100).
const char* kHud = R"({"name": "Hud", "objects": [
  {"name": "Recorder", "components": [{"type": "ClickRecorder"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Wheel", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200], "sizeDelta": [200, 200]},
      {"type": "TouchAxisControl", "style": 1, "axisName": "Horizontal", "maxWheelAngle": 180, "springBackSpeed": 0}]},
    {"name": "Gas", "components": [
      {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-100, 100], "sizeDelta": [100, 100]},
      {"type": "TouchAxisControl", "axisName": "Vertical", "pressedValue": 1}]},
    {"name": "Left", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [450, 100], "sizeDelta": [100, 100]},
      {"type": "TouchAxisControl", "axisName": "Horizontal", "pressedValue": -1}]},
    {"name": "Right", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [600, 100], "sizeDelta": [100, 100]},
      {"type": "TouchAxisControl", "axisName": "Horizontal", "pressedValue": 1}]},
    {"name": "Lower", "components": [
      {"type": "UiRect", "sizeDelta": [200, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": {"target": "Recorder", "action": "ClickRecorder.Click"}}]},
    {"name": "Overlay", "components": [{"type": "CanvasGroup", "interactable": false}], "children": [
      {"name": "Upper", "components": [
        {"type": "UiRect", "sizeDelta": [200, 100]},
        {"type": "Button", "onClick": {"target": "Recorder", "action": "ClickRecorder.Click"}}]}]},
    {"name": "Sound", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [100, 50]},
      {"type": "Toggle", "isOn": true, "onValueChanged": {"target": "Recorder", "action": "ClickRecorder.Toggled"}}]}
  ]}]})";

constexpr int W = 1280, H = 720;

class PointerRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiComponents();
    registerInputComponents();
    ComponentRegistry::global().add<ClickRecorder>("ClickRecorder");
    scene = &fx.sceneFromText(kHud);
    fx.runReal(0.6);  // past the moment in which controls that just came on screen let presses go by
    rec = scene->find("Recorder")->getComponent<ClickRecorder>();
  }
  template <class T> T* on(const char* name) { return scene->find(name)->getComponent<T>(); }
  void tap(float x, float y) {
    router.pointerDown(0, x, y, W, H);
    router.pointerUp(0, x, y, W, H);
  }
  float axis(const char* name) { return fx.engine().input().axis(name); }

  test::EngineFixture fx;
  PointerRouter router{fx.engine()};
  Scene* scene = nullptr;
  ClickRecorder* rec = nullptr;
};

TEST_F(PointerRouting, ANonInteractableGroupSwallowsPressesUntilItIsHiddenOrSwitchedOn) {
  auto* group = on<CanvasGroup>("Overlay");
  auto* lower = on<Button>("Lower");
  auto* upper = on<Button>("Upper");

  // On top but not interactable: the press reaches neither button.
  EXPECT_EQ(router.controlAt(640, 360, W, H), nullptr);
  tap(640, 360);
  EXPECT_EQ(rec->clicks, 0);
  EXPECT_FALSE(lower->isPressed());

  // Fully transparent, it no longer catches pointers; the button below takes the click.
  group->alpha = 0;
  EXPECT_EQ(router.controlAt(640, 360, W, H), lower);
  tap(640, 360);
  EXPECT_EQ(rec->clicks, 1);

  // Visible and interactable again: the upper button, drawn later, is the one on top.
  group->alpha = 1;
  group->interactable = true;
  EXPECT_EQ(router.controlAt(640, 360, W, H), upper);
  // Not letting rays through has the same effect as being invisible.
  group->blocksRaycasts = false;
  EXPECT_EQ(router.controlAt(640, 360, W, H), lower);
  // Outside every control.
  EXPECT_EQ(router.controlAt(900, 200, W, H), nullptr);
}

// An advert or a panel that comes up under a finger already on its way must not take that tap:
// for half a second of real time a control that just appeared, by its object's activation or by
// a group above it opening, lets presses go by (and they do not fall through to what is below).
TEST_F(PointerRouting, AControlThatJustAppearedLetsPressesGoByForHalfASecond) {
  struct Case {
    const char* what;
    std::function<void()> show;
  } cases[] = {
      {"a group above it opened", [&] { on<CanvasGroup>("Overlay")->interactable = true; }},
      {"its object activated", [&] {
         on<CanvasGroup>("Overlay")->interactable = true;
         fx.runReal(0.6);
         SceneObject* upper = scene->find("Upper");
         upper->setActive(false);
         upper->setActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    on<CanvasGroup>("Overlay")->interactable = false;
    fx.runReal(0.6);
    const int before = rec->clicks;
    c.show();
    tap(640, 360);  // the same moment
    fx.runReal(0.3);
    tap(640, 360);
    EXPECT_EQ(rec->clicks, before) << "neither the new control nor the button below took the taps";
    EXPECT_FALSE(on<Button>("Lower")->isPressed());
    fx.runReal(0.25);
    tap(640, 360);
    EXPECT_EQ(rec->clicks, before + 1) << "half a second on, the tap lands";
  }
}

TEST_F(PointerRouting, AButtonClicksOnlyWhenLiftedOverItself) {
  on<CanvasGroup>("Overlay")->alpha = 0;
  router.pointerDown(0, 640, 360, W, H);
  EXPECT_TRUE(on<Button>("Lower")->isPressed());
  router.pointerUp(0, 900, 200, W, H);  // slid off
  EXPECT_EQ(rec->clicks, 0);
  EXPECT_FALSE(on<Button>("Lower")->isPressed());

  // A lost lift (focus gone mid-press): the next press lets go of the old one without a click.
  router.pointerDown(0, 640, 360, W, H);
  router.pointerDown(0, 640, 360, W, H);
  EXPECT_EQ(rec->clicks, 0);
  router.pointerUp(0, 640, 360, W, H);
  EXPECT_EQ(rec->clicks, 1);

  // Made non-interactable between press and release: no click.
  router.pointerDown(0, 640, 360, W, H);
  on<Button>("Lower")->setInteractable(false);
  router.pointerUp(0, 640, 360, W, H);
  EXPECT_EQ(rec->clicks, 1);
}

TEST_F(PointerRouting, TheWheelTurnsWithTheDragAroundItsCentreAndStopsAtItsLock) {
  auto* wheel = on<TouchAxisControl>("Wheel");
  router.pointerDown(1, 280, 520, W, H);  // right of the centre (200, 520)
  EXPECT_TRUE(wheel->isHeld());
  EXPECT_FLOAT_EQ(axis("Horizontal"), 0);

  struct Step {
    float x, y, value;
  } steps[] = {
      {200, 600, 0.5f},   // below the centre: a quarter turn clockwise, right
      {120, 520, 1.0f},   // half a turn: full lock at 180 degrees
      {200, 440, 1.0f},   // further round stays at the lock ...
      {120, 520, 0.5f},   // ... so turning back answers at once
      {200, 600, 0.0f},
      {280, 520, -0.5f},  // past the start the other way: left
      {200, 520, -0.5f},  // on the centre there is no angle: unchanged
  };
  for (const Step& s : steps) {
    router.pointerMove(1, s.x, s.y, W, H);
    EXPECT_NEAR(wheel->getValue(), s.value, 1e-4f) << s.x << "," << s.y;
    EXPECT_NEAR(axis("Horizontal"), s.value, 1e-4f);
  }
  router.pointerUp(1, 280, 520, W, H);
  EXPECT_FALSE(wheel->isHeld());
  EXPECT_FLOAT_EQ(wheel->getValue(), 0);
  EXPECT_FLOAT_EQ(axis("Horizontal"), 0);
}

TEST_F(PointerRouting, ALetGoWheelSpringsBackOverAFewFramesEvenWhilePaused) {
  auto* wheel = on<TouchAxisControl>("Wheel");
  wheel->springBackSpeed = 720;
  router.pointerDown(1, 280, 520, W, H);
  router.pointerMove(1, 200, 600, W, H);  // 90 degrees
  router.pointerUp(1, 200, 600, W, H);
  EXPECT_NEAR(axis("Horizontal"), 0.5f, 1e-4f);
  fx.engine().setTimeScale(0);
  fx.frames(1);  // 1/60 s at 720 degrees per second: 12 degrees back
  EXPECT_NEAR(wheel->wheelAngle(), 78, 1e-3f);
  EXPECT_NEAR(axis("Horizontal"), 78.0f / 180, 1e-4f);
  fx.frames(8);
  EXPECT_FLOAT_EQ(wheel->wheelAngle(), 0);
  EXPECT_FLOAT_EQ(axis("Horizontal"), 0);
}

TEST_F(PointerRouting, ArrowButtonsHoldTheirValueAndTwoFingersSteerAndAccelerateAtOnce) {
  router.pointerDown(0, 450, 620, W, H);  // Left
  EXPECT_FLOAT_EQ(axis("Horizontal"), -1);
  router.pointerDown(1, 1180, 620, W, H);  // Gas
  EXPECT_FLOAT_EQ(axis("Vertical"), 1);
  EXPECT_FLOAT_EQ(axis("Horizontal"), -1);
  router.pointerMove(0, 900, 200, W, H);  // sliding off an arrow keeps it held ...
  EXPECT_FLOAT_EQ(axis("Horizontal"), -1);
  router.pointerUp(0, 900, 200, W, H);  // ... until the finger lifts, wherever that is
  EXPECT_FLOAT_EQ(axis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(axis("Vertical"), 1);
  router.pointerDown(0, 600, 620, W, H);  // Right
  EXPECT_FLOAT_EQ(axis("Horizontal"), 1);
  router.pointerUp(1, 1180, 620, W, H);
  EXPECT_FLOAT_EQ(axis("Vertical"), 0);
  EXPECT_FLOAT_EQ(axis("Horizontal"), 1);
}

TEST_F(PointerRouting, AControlHiddenWhileHeldLetsGoOfItsAxis) {
  router.pointerDown(1, 1180, 620, W, H);
  EXPECT_FLOAT_EQ(axis("Vertical"), 1);
  scene->find("Gas")->setActive(false);
  EXPECT_FLOAT_EQ(axis("Vertical"), 0);
  router.pointerUp(1, 1180, 620, W, H);  // the late lift changes nothing
  EXPECT_FLOAT_EQ(axis("Vertical"), 0);
}

TEST_F(PointerRouting, ATogglePressedByThePlayerFlipsAndFiresButSettingItFromCodeNeverFires) {
  auto* sound = on<Toggle>("Sound");
  ASSERT_TRUE(sound->isOn);
  sound->setIsOn(false);
  sound->setIsOn(true);
  EXPECT_EQ(rec->toggles, 0);

  tap(640, 100);
  EXPECT_FALSE(sound->isOn);
  EXPECT_EQ(rec->toggles, 1);
  // Slid off before lifting: no change.
  router.pointerDown(2, 640, 100, W, H);
  router.pointerUp(2, 640, 300, W, H);
  EXPECT_FALSE(sound->isOn);
  EXPECT_EQ(rec->toggles, 1);
  // Not interactable, it does not react to the player at all.
  sound->interactable = false;
  tap(640, 100);
  EXPECT_FALSE(sound->isOn);
  EXPECT_EQ(rec->toggles, 1);
}

TEST_F(PointerRouting, APanelImageOverControlsBlocksThemAndAPressOnAButtonsIconReachesTheButton) {
  on<CanvasGroup>("Overlay")->alpha = 0;
  // An icon image as a child of the lower button: pressing it presses the button.
  SceneObject& icon = scene->createObject("Icon", scene->find("Lower"));
  icon.addComponent<UiRect>().sizeDelta = {40, 40};
  icon.addComponent<Image>();
  EXPECT_EQ(router.controlAt(640, 360, W, H), on<Button>("Lower"));
  // A full-screen panel drawn after everything: nothing below it reacts.
  SceneObject& panel = scene->createObject("Panel", scene->find("Canvas"));
  auto& r = panel.addComponent<UiRect>();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.sizeDelta = {0, 0};
  auto& img = panel.addComponent<Image>();
  EXPECT_EQ(router.controlAt(640, 360, W, H), nullptr);
  EXPECT_EQ(router.controlAt(1180, 620, W, H), nullptr);
  img.raycastTarget = false;  // a decoration that lets touches through
  EXPECT_EQ(router.controlAt(1180, 620, W, H), on<TouchAxisControl>("Gas"));
}

}  // namespace
}  // namespace wr
