#include "platform/input/device_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input.h"

namespace wr {

namespace {

constexpr float kStickDeadzone = 0.15f;

// A game controller's Start button, as SDL numbers it.
constexpr int kPadStart = 6;

// Key names as SDL gives them, compared without regard to case ("a" and "A" are one key).
// Android's back key is the phone's Escape: both reach the game as "Escape".
std::string canonical(const std::string& key) {
  if (key == "AC Back") return "Escape";
  std::string k = key;
  if (k.size() == 1) k[0] = char(std::toupper(static_cast<unsigned char>(k[0])));
  return k;
}

// Rescales past the dead zone so that the stick still reaches full travel.
float deadzoned(float v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -1.0f, 1.0f);
  const float a = std::abs(v);
  if (a <= kStickDeadzone) return 0;
  return std::copysign((a - kStickDeadzone) / (1 - kStickDeadzone), v);
}

}  // namespace

float DeviceInput::keyAxis(const char* negA, const char* negB, const char* posA, const char* posB) const {
  const bool neg = keys_.contains(negA) || keys_.contains(negB);
  const bool pos = keys_.contains(posA) || keys_.contains(posB);
  return float(pos) - float(neg);
}

void DeviceInput::keyChanged(const std::string& key) {
  // Only the axis a key belongs to is written, so that a key for something else (the hose's "1")
  // leaves a touch control's steering alone.
  if (key == "Left" || key == "Right" || key == "A" || key == "D")
    input_.setAxis("Horizontal", keyAxis("Left", "A", "Right", "D"));
  else if (key == "Up" || key == "Down" || key == "W" || key == "S")
    input_.setAxis("Vertical", keyAxis("Down", "S", "Up", "W"));
  else if (key == "Space")
    input_.setAxis("Jump", keys_.contains("Space") ? 1.0f : 0.0f);
}

void DeviceInput::keyDown(const std::string& name) {
  const std::string key = canonical(name);
  // Held keys repeat their "down"; a repeat is not a new use of the keyboard.
  if (!keys_.insert(key).second) return;
  input_.pressKey(key);
  keyChanged(key);
}

void DeviceInput::keyUp(const std::string& name) {
  const std::string key = canonical(name);
  if (!keys_.erase(key)) return;
  input_.releaseKey(key);
  keyChanged(key);
}

void DeviceInput::gamepadAxis(int axis, float value) {
  if (axis < 0 || axis >= kPadAxes) return;
  const float v = deadzoned(value);
  // Pads report small wobbles all the time; only a change past the dead zone counts as use.
  if (v == pad_[axis]) return;
  pad_[axis] = v;
  switch (axis) {
    case 0: input_.setAxis("Horizontal", v); break;
    case 1: input_.setAxis("Vertical", -v); break;  // pushing up drives forward
    case 4:
    case 5: input_.setAxis("Vertical", std::max(pad_[5], 0.0f) - std::max(pad_[4], 0.0f)); break;
    default: break;
  }
}

void DeviceInput::gamepadButton(int button, bool down) {
  if (button == 0) input_.setAxis("Jump", down ? 1.0f : 0.0f);
  // Start is the controller's Escape (the pause).
  if (button == kPadStart) down ? keyDown("Escape") : keyUp("Escape");
}

}  // namespace wr
