#pragma once
// Named input axes ("Horizontal", "Vertical", "Jump") and keys, as the game reads them. Devices
// (keyboard, gamepad, on-screen controls, an input script) write them; whichever wrote last
// wins. The virtual-input layer is a second, separate set of named axes.
#include <map>
#include <set>
#include <string>

namespace wr {

// An on-screen control that a player (or an input script) can press by the object's name.
class PressTarget {
 public:
  virtual ~PressTarget() = default;
  virtual void pressFromPlayer() = 0;
  virtual void releaseFromPlayer() = 0;
};

class Input {
 public:
  float axis(const std::string& name) const;
  void setAxis(const std::string& name, float value) { axes_[name] = value; }

  // Keys by name ("Space", "1", "Left", "A"...): held, and went down this frame.
  bool key(const std::string& name) const { return held_.contains(name); }
  bool keyDown(const std::string& name) const { return down_.contains(name); }
  void pressKey(const std::string& name);
  void releaseKey(const std::string& name) { held_.erase(name); }
  // Called by the engine at the end of each frame.
  void endFrame() { down_.clear(); }

  // The virtual-input layer's axes.
  float virtualAxis(const std::string& name) const;
  void setVirtualAxis(const std::string& name, float value) { virtualAxes_[name] = value; }

  void reset();

 private:
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, float, std::less<>> virtualAxes_;
  std::set<std::string, std::less<>> held_;
  std::set<std::string, std::less<>> down_;
};

}  // namespace wr
