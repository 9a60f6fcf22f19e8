#pragma once
// Keyboard and game controllers feeding the named axes: arrows and WASD steer and drive
// ("Horizontal", "Vertical"), space is the hand brake ("Jump"); a controller's left stick and
// triggers do the same. Whichever device changed an axis last decides its value.
// Key names are SDL's key names ("Left", "A", "Space", "1", "Escape", "F11").
#include <string>

namespace wr {

class Input;

class DeviceInput {
 public:
  explicit DeviceInput(Input& input) : input_(input) {}
  void keyDown(const std::string& key);
  void keyUp(const std::string& key);
  // Axes: 0 left stick x, 1 left stick y (down positive, as SDL reports), 4 left trigger,
  // 5 right trigger; values -1..1 (triggers 0..1).
  void gamepadAxis(int axis, float value);
  // Buttons as SDL numbers them (0 A, 1 B, ...).
  void gamepadButton(int button, bool down);

 private:
  Input& input_;
};

}  // namespace wr
