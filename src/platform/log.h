#pragma once
// The debug log. Every line carries the tag of whoever wrote it (a component's type name, or an
// engine module such as "Scene" or "Store"); the game's own texts pass through unchanged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wr {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string tag;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  void info(std::string_view tag, std::string_view text) { write(LogLevel::Info, tag, text); }
  void warning(std::string_view tag, std::string_view text) { write(LogLevel::Warning, tag, text); }
  void error(std::string_view tag, std::string_view text) { write(LogLevel::Error, tag, text); }
  void write(LogLevel level, std::string_view tag, std::string_view text);

  // Sinks are called in the order they were added. Returns an id for removeSink.
  int addSink(Sink sink);
  void removeSink(int id);
  // Whether lines also go to the system's log (standard error on the desktop, logcat on Android;
  // on by default, tests turn it off).
  void setEcho(bool echo) { echo_ = echo; }

 private:
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
  bool echo_ = true;
};

}  // namespace wr
