// Keyboard and game controller on the named axes, and whichever device moved an axis last wins
// against the on-screen controls.
#include <functional>

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/input/device_input.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

TEST(KeyboardAxes, ArrowsAndWasdDriveAndOppositeKeysCancel) {
  Input input;
  DeviceInput keys(input);
  struct Step {
    const char* key;
    bool down;
    float horizontal, vertical;
  } steps[] = {
      {"Right", true, 1, 0},  {"Left", true, 0, 0},   // both: cancel
      {"Right", false, -1, 0}, {"Left", false, 0, 0},
      {"a", true, -1, 0},     {"D", true, 0, 0},      // letters in either case
      {"A", false, 1, 0},     {"D", false, 0, 0},
      {"W", true, 0, 1},      {"Down", true, 0, 0},
      {"W", false, 0, -1},    {"Down", false, 0, 0},
      {"Left", true, -1, 0},  {"A", true, -1, 0},     // two keys for one direction
      {"Left", false, -1, 0}, {"A", false, 0, 0},
  };
  for (const Step& s : steps) {
    s.down ? keys.keyDown(s.key) : keys.keyUp(s.key);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), s.horizontal) << s.key << (s.down ? " down" : " up");
    EXPECT_FLOAT_EQ(input.axis("Vertical"), s.vertical) << s.key << (s.down ? " down" : " up");
  }
}

TEST(KeyboardAxes, SpaceIsTheHandBrakeAndEveryKeyIsReadableByName) {
  Input input;
  DeviceInput keys(input);
  keys.keyDown("Space");
  EXPECT_FLOAT_EQ(input.axis("Jump"), 1);
  keys.keyDown("1");
  EXPECT_TRUE(input.key("1"));
  EXPECT_TRUE(input.keyDown("1"));
  input.endFrame();
  keys.keyDown("1");  // a key repeat is not a new press
  EXPECT_FALSE(input.keyDown("1"));
  keys.keyUp("1");
  keys.keyUp("Space");
  EXPECT_FALSE(input.key("1"));
  EXPECT_FLOAT_EQ(input.axis("Jump"), 0);
}

// The pause is one key whatever the device: the keyboard's Escape, Android's back key and a
// game controller's Start.
TEST(PauseKeys, EscapeTheBackKeyAndStartAllArriveAsEscape) {
  struct Case {
    const char* device;
    std::function<void(DeviceInput&, bool)> use;
  } cases[] = {
      {"Escape", [](DeviceInput& d, bool down) { down ? d.keyDown("Escape") : d.keyUp("Escape"); }},
      {"back key", [](DeviceInput& d, bool down) { down ? d.keyDown("AC Back") : d.keyUp("AC Back"); }},
      {"Start", [](DeviceInput& d, bool down) { d.gamepadButton(6, down); }},
  };
  for (const Case& c : cases) {
    Input input;
    DeviceInput device(input);
    c.use(device, true);
    EXPECT_TRUE(input.keyDown("Escape")) << c.device;
    input.endFrame();
    c.use(device, true);  // held or repeated: not a new press
    EXPECT_FALSE(input.keyDown("Escape")) << c.device;
    c.use(device, false);
    EXPECT_FALSE(input.key("Escape")) << c.device;
    EXPECT_FLOAT_EQ(input.axis("Jump"), 0) << c.device;
  }
}

TEST(GamepadAxes, StickAndTriggersFeedTheSameAxesWithADeadZone) {
  Input input;
  DeviceInput pad(input);
  struct Step {
    int axis;
    float value, horizontal, vertical;
  } steps[] = {
      {0, 0.1f, 0, 0},         // inside the dead zone
      {0, 1.0f, 1, 0},
      {0, -0.575f, -0.5f, 0},  // rescaled past the dead zone: (0.575 - 0.15) / 0.85
      {0, 0, 0, 0},
      {1, -1.0f, 0, 1},        // stick pushed up (SDL: negative) drives forward
      {1, 0, 0, 0},
      {5, 1.0f, 0, 1},         // right trigger accelerates
      {4, 1.0f, 0, 0},         // both triggers: they cancel
      {5, 0, 0, -1},           // left trigger alone brakes
      {4, 0, 0, 0},
  };
  for (const Step& s : steps) {
    pad.gamepadAxis(s.axis, s.value);
    EXPECT_NEAR(input.axis("Horizontal"), s.horizontal, 1e-5f) << "axis " << s.axis << " = " << s.value;
    EXPECT_NEAR(input.axis("Vertical"), s.vertical, 1e-5f) << "axis " << s.axis << " = " << s.value;
  }
  pad.gamepadButton(0, true);
  EXPECT_FLOAT_EQ(input.axis("Jump"), 1);
  pad.gamepadButton(0, false);
  EXPECT_FLOAT_EQ(input.axis("Jump"), 0);
  pad.gamepadAxis(9, 1);  // axes beyond the pad's are ignored
}

TEST(LastDeviceWins, KeyboardPadAndTouchControlsTakeTheAxisInTurn) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto& wheel = scene.createObject("Wheel").addComponent<TouchAxisControl>();
  wheel.style = AxisControlStyle::SteeringWheel;
  wheel.axisName = "Horizontal";
  wheel.maxWheelAngle = 90;
  auto& brake = scene.createObject("Brake").addComponent<TouchButtonControl>();
  brake.axisName = "Jump";
  Input& input = fx.engine().input();
  DeviceInput devices(input);

  devices.keyDown("Left");
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1);
  devices.gamepadAxis(0, 1);  // the pad moves: it wins although the key is still held
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1);
  wheel.pressFromPlayer();
  wheel.setWheelAngle(45);  // the wheel, used now, takes the axis
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.5f);
  devices.gamepadAxis(0, 1.02f);  // the stick still at full travel reports again: no change
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.5f);
  devices.gamepadAxis(0, 0.05f);  // the stick let go: a change, so the pad takes the axis
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
  wheel.setWheelAngle(45);  // a wheel that did not move writes nothing ...
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
  wheel.setWheelAngle(60);  // ... one that turns does
  EXPECT_NEAR(input.axis("Horizontal"), 60.0f / 90, 1e-6f);
  devices.gamepadAxis(0, 0.1f);  // wobbling inside the dead zone is no use of the pad
  EXPECT_NEAR(input.axis("Horizontal"), 60.0f / 90, 1e-6f);
  fx.frames(5);  // a wheel held still does not rewrite the axis every frame
  devices.keyUp("Left");  // the keyboard changes again: no key held, so 0
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
  fx.frames(5);
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);

  brake.pressFromPlayer();
  EXPECT_FLOAT_EQ(input.axis("Jump"), 1);
  brake.clearPressed();  // the game used the press; the finger is still down
  devices.keyDown("Space");
  devices.keyUp("Space");
  EXPECT_FLOAT_EQ(input.axis("Jump"), 0);
  brake.releaseFromPlayer();
  EXPECT_FALSE(brake.isPressed());
}

// The on-screen wheel's picture turns with the axis whatever moves it, and with its own drag.
TEST(LastDeviceWins, TheWheelsPictureFollowsKeyboardSteering) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto& wheel = scene.createObject("Wheel").addComponent<TouchAxisControl>();
  wheel.style = AxisControlStyle::SteeringWheel;
  wheel.axisName = "Horizontal";
  wheel.maxWheelAngle = 90;
  DeviceInput devices(fx.engine().input());
  devices.keyDown("Right");
  EXPECT_FLOAT_EQ(wheel.shownAngle(), 90);
  devices.keyUp("Right");
  devices.keyDown("Left");
  EXPECT_FLOAT_EQ(wheel.shownAngle(), -90);
  devices.keyUp("Left");
  EXPECT_FLOAT_EQ(wheel.shownAngle(), 0);
  wheel.pressFromPlayer();
  wheel.setWheelAngle(30);
  EXPECT_FLOAT_EQ(wheel.shownAngle(), 30);
  devices.keyDown("Left");  // the key takes the axis; the finger still holds the wheel where it is
  EXPECT_FLOAT_EQ(wheel.shownAngle(), 30);
}

}  // namespace
}  // namespace wr
