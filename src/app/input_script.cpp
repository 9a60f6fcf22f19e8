#include "app/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "app/number_text.h"
#include "platform/engine.h"
#include "platform/component.h"
#include "platform/scene.h"

namespace wr {

namespace {
// Every control on the named object: "Left" carries both the crane's button and the hose's axis,
// and one touch works both, as it does through the pointer router.
std::vector<PressTarget*> findPressTargets(Engine& engine, const std::string& name) {
  // Without a scene or an object of that name the list is empty, so a release does nothing and a
  // press gets a warning from apply().
  Scene* scene = engine.activeScene();
  SceneObject* o = scene ? scene->find(name) : nullptr;
  return o ? o->getComponents<PressTarget>() : std::vector<PressTarget*>{};
}
// The axes the game reads: the player's input and the virtual-input layer of the simple driver.
// A script that names another one would drive nothing, silently.
constexpr const char* kAxes[] = {"Horizontal", "Vertical", "Jump"};
// No Jump here: "axis Jump 1" is accepted while "vaxis Jump 1" is an error.
constexpr const char* kVirtualAxes[] = {"Horizontal", "Vertical"};

// Keys by the names the keyboard gives them, as the game compares them (letters upper case).
bool knownKey(const std::string& k) {
  static const char* const named[] = {"Space", "Escape", "Return", "Tab", "Backspace", "Left", "Right", "Up", "Down"};
  if (k.size() == 1) return (k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9');
  if (std::find(std::begin(named), std::end(named), k) != std::end(named)) return true;
  // F12 passes and F13 is out of range; the test on k[1] refuses F05, so each function key has one
  // spelling. A lone "F" was already accepted above as a letter.
  const auto f = k.size() > 1 && k[0] == 'F' ? parseWhole<int>(std::string_view(k).substr(1)) : std::nullopt;
  return f && *f >= 1 && *f <= 12 && k[1] != '0';
}

// Comparing a std::string with each entry compares the characters, not the pointers; N is deduced,
// so a list can grow without a count to update.
template <std::size_t N> bool oneOf(const std::string& name, const char* const (&names)[N]) {
  return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) != std::end(names);
}
}  // namespace

std::optional<InputScript> InputScript::parse(const std::string& text, std::string& error) {
  InputScript script;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream line(raw);
    std::string at, verb, target, extra;
    if (!(line >> at)) continue;
    auto bad = [&](const std::string& why) {
      error = "input script line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    InputCommand c;
    c.line = lineNo;
    const auto when = parseDecimal(at);
    if (!when || *when < 0) return bad("a time in seconds must come first, got \"" + at + "\"");
    c.at = *when;
    if (!(line >> verb >> target)) return bad("expected SECONDS VERB TARGET [VALUE]");
    static const std::pair<const char*, InputCommand::Verb> verbs[] = {
        {"axis", InputCommand::Verb::Axis},       {"vaxis", InputCommand::Verb::VirtualAxis},
        {"press", InputCommand::Verb::Press},     {"release", InputCommand::Verb::Release},
        {"tap", InputCommand::Verb::Tap},         {"key", InputCommand::Verb::Key},
        {"keydown", InputCommand::Verb::KeyDown}, {"keyup", InputCommand::Verb::KeyUp},
        {"app", InputCommand::Verb::App}};
    auto it = std::find_if(std::begin(verbs), std::end(verbs), [&](auto& v) { return verb == v.first; });
    if (it == std::end(verbs)) return bad("unknown verb \"" + verb + "\"");
    c.verb = it->second;
    c.target = target;
    const bool virtualAxis = c.verb == InputCommand::Verb::VirtualAxis;
    if (c.verb == InputCommand::Verb::Axis || virtualAxis) {
      if (!(virtualAxis ? oneOf(target, kVirtualAxes) : oneOf(target, kAxes)))
        return bad("unknown axis \"" + target + "\"" +
                   (virtualAxis ? " (virtual axes: Horizontal, Vertical)" : " (axes: Horizontal, Vertical, Jump)"));
      std::string v;
      if (!(line >> v)) return bad("axis needs a value");
      // Axes run from -1 to 1, as a stick or the on-screen wheel gives them.
      const auto n = parseDecimal(v);
      if (!n || *n < -1 || *n > 1) return bad("an axis value is a number from -1 to 1, got \"" + v + "\"");
      c.value = static_cast<float>(*n);
    }
    const bool keyVerb = c.verb == InputCommand::Verb::Key || c.verb == InputCommand::Verb::KeyDown ||
                         c.verb == InputCommand::Verb::KeyUp;
    if (keyVerb && !knownKey(target))
      return bad("unknown key \"" + target + "\" (keys as the keyboard names them: A, 1, Space, Escape, Left, F11)");
    if (c.verb == InputCommand::Verb::App && target != "background" && target != "foreground")
      return bad("app is followed by background or foreground, got \"" + target + "\"");
    if (line >> extra) return bad("unexpected \"" + extra + "\"");
    script.commands_.push_back(c);
  }
  std::stable_sort(script.commands_.begin(), script.commands_.end(),
                   [](const InputCommand& a, const InputCommand& b) { return a.at < b.at; });
  return script;
}

std::optional<InputScript> InputScript::load(const std::string& file, std::string& error) {
  // Checked on the open file, so that what is read is what was checked. Opening does not wait:
  // a FIFO would block until someone writes to it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot open input script " + file + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "cannot read input script " + file + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // A folder reads as an empty script, a device or a FIFO may never end.
  if (!S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)                          ? "a folder"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                       : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                    : "not a file";
    error = "input script " + file + " is not a regular file (" + kind + ")";
    return std::nullopt;
  }
  const std::string tooLarge = "input script " + file + " is larger than " + std::to_string(kMaxFileBytes >> 20) +
                               " MB (" + std::to_string(kMaxFileBytes) + " bytes)";
  if (st.st_size > static_cast<off_t>(kMaxFileBytes)) {
    error = tooLarge;
    return std::nullopt;
  }
  // The size is only a hint: files under /proc say 0 and a file can grow while it is read, so
  // the reading itself stops one byte past the limit. /proc/self/mem fails here instead of
  // reading as an empty script.
  std::string text;
  char buffer[64 * 1024];
  while (text.size() <= kMaxFileBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read input script " + file + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (text.size() > kMaxFileBytes) {
    error = tooLarge;
    return std::nullopt;
  }
  return parse(text, error);
}

void InputScript::apply(Engine& engine, double realTime) {
  for (const Release& r : pendingRelease_) {
    if (r.key) {
      engine.input().releaseKey(r.target);
    } else {
      for (PressTarget* t : findPressTargets(engine, r.target)) t->releaseFromPlayer();
    }
  }
  pendingRelease_.clear();
  while (next_ < commands_.size() && commands_[next_].at <= realTime + 1e-9) {
    const InputCommand& c = commands_[next_++];
    Input& input = engine.input();
    switch (c.verb) {
      case InputCommand::Verb::Axis: input.setAxis(c.target, c.value); break;
      case InputCommand::Verb::VirtualAxis: input.setVirtualAxis(c.target, c.value); break;
      case InputCommand::Verb::Key: input.pressKey(c.target); pendingRelease_.push_back({c.target, true}); break;
      case InputCommand::Verb::KeyDown:
        input.pressKey(c.target);
        held_.push_back({c.target, true});
        break;
      case InputCommand::Verb::KeyUp:
        input.releaseKey(c.target);
        std::erase_if(held_, [&](const Release& h) { return h.key && h.target == c.target; });
        break;
      case InputCommand::Verb::App:
        engine.setApplicationPaused(c.target == "background");
        break;
      case InputCommand::Verb::Press:
      case InputCommand::Verb::Release:
      case InputCommand::Verb::Tap: {
        const std::vector<PressTarget*> targets = findPressTargets(engine, c.target);
        if (targets.empty()) {
          engine.log().warning("InputScript", "line " + std::to_string(c.line) + ": no active control named \"" + c.target + "\"");
          break;
        }
        for (PressTarget* t : targets) {
          if (c.verb == InputCommand::Verb::Release)
            t->releaseFromPlayer();
          else
            t->pressFromPlayer();
        }
        if (c.verb == InputCommand::Verb::Press) held_.push_back({c.target, false});
        if (c.verb == InputCommand::Verb::Release)
          std::erase_if(held_, [&](const Release& h) { return !h.key && h.target == c.target; });
        if (c.verb == InputCommand::Verb::Tap) pendingRelease_.push_back({c.target, false});
        break;
      }
    }
  }
}

void InputScript::letGo(Engine& engine) {
  pendingRelease_.insert(pendingRelease_.end(), held_.begin(), held_.end());
  held_.clear();
  apply(engine, -1);  // the releases only: nothing is due before the start
  for (const char* axis : kAxes) engine.input().setAxis(axis, 0);
  for (const char* axis : kVirtualAxes) engine.input().setVirtualAxis(axis, 0);
  next_ = commands_.size();
}

}  // namespace wr
