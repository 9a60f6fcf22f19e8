#pragma once
// Timed player input for headless runs, one command per line:
//   SECONDS VERB TARGET [VALUE]      (real seconds since the start; '#' starts a comment)
//   axis Horizontal -1      set a named axis          vaxis Vertical 1   a virtual-input axis
//   press SandButton        hold an on-screen control (found by object name)
//   release SandButton      let it go                 tap ContinueButton  press, release next frame
//   key Space               tap a key                 keydown Space / keyup Space   hold, let go
//   app background          the app leaves the screen (a phone's home key, a call): the game is
//                           paused and gets no frames until `app foreground`
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wr {

class Engine;

struct InputCommand {
  double at = 0;
  enum class Verb { Axis, VirtualAxis, Press, Release, Tap, Key, KeyDown, KeyUp, App } verb;
  std::string target;
  float value = 0;
  int line = 0;
};

class InputScript {
 public:
  // Parses the whole text; a bad line fails with its number in `error`.
  static std::optional<InputScript> parse(const std::string& text, std::string& error);
  // Reads a regular file of at most kMaxFileBytes; anything else fails naming the file.
  static std::optional<InputScript> load(const std::string& file, std::string& error);
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

  // Applies every command due by `realTime`, and the releases of earlier taps.
  void apply(Engine& engine, double realTime);
  // Lets go of everything the script holds (keys, on-screen controls, axes) and applies no more
  // of it: another player takes over.
  void letGo(Engine& engine);
  bool finished() const { return next_ >= commands_.size() && pendingRelease_.empty(); }
  const std::vector<InputCommand>& commands() const { return commands_; }

 private:
  std::vector<InputCommand> commands_;
  std::size_t next_ = 0;
  struct Release {
    std::string target;
    bool key;
  };
  std::vector<Release> pendingRelease_;
  std::vector<Release> held_;  // pressed or keyed down and not yet let go
};

}  // namespace wr
