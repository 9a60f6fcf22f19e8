#include "platform/log.h"

#include "platform/system_log.h"

namespace wr {

void Log::write(LogLevel level, std::string_view tag, std::string_view text) {
  LogLine line{level, std::string(tag), std::string(text)};
  if (echo_) writeSystemLog(line);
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
