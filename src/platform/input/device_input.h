#pragma once
// Keyboard and game controllers feeding the named axes: arrows and WASD steer and drive
// ("Horizontal", "Vertical"), space is the hand brake ("Jump"); a controller's left stick and
// triggers do the same. Whichever device changed an axis last decides its value. Android's back
// key ("AC Back") and a controller's Start button arrive as the key "Escape".
// Key names are SDL's key names ("Left", "A", "Space", "1", "Escape", "F11"); every key is also
// passed on as a held key of the input (Input::key), letters in upper case.
#include <array>
#include <set>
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
  // Buttons as SDL numbers them (0 A, 1 B, ..., 6 Start).
  void gamepadButton(int button, bool down);

 private:
  static constexpr int kPadAxes = 6;
  float keyAxis(const char* negA, const char* negB, const char* posA, const char* posB) const;
  void keyChanged(const std::string& key);
  Input& input_;
  std::set<std::string, std::less<>> keys_;  // held, by canonical name
  std::array<float, kPadAxes> pad_{};        // last value past the dead zone, per pad axis
};

}  // namespace wr
