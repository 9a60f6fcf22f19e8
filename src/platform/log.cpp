/*
 * Builds one LogLine per call, echoes it to standard error if enabled, then hands it to the sinks.
 */
#include "platform/log.h"

#include <cstdio>

namespace wr {

void Log::write(LogLevel level, std::string_view tag, std::string_view text) {
  LogLine line{level, std::string(tag), std::string(text)};
  if (echo_) {
    const char* prefix = level == LogLevel::Error ? "error " : level == LogLevel::Warning ? "warning " : "";
    std::fprintf(stderr, "%s[%s] %s\n", prefix, line.tag.c_str(), line.text.c_str());
  }
  // A sink must not add or remove sinks from here: changing the vector would invalidate this
  // loop's iterators.
  for (auto& [id, sink] : sinks_) sink(line);
}

int Log::addSink(Sink sink) {
  sinks_.emplace_back(nextId_, std::move(sink));
  return nextId_++;
}

void Log::removeSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

}  // namespace wr
