#include "platform/system_log.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace wr {

void writeSystemLog(const LogLine& line) {
#if defined(__ANDROID__)
  const SDL_LogPriority priority = line.level == LogLevel::Error     ? SDL_LOG_PRIORITY_ERROR
                                   : line.level == LogLevel::Warning ? SDL_LOG_PRIORITY_WARN
                                                                     : SDL_LOG_PRIORITY_INFO;
  SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "[%s] %s", line.tag.c_str(), line.text.c_str());
#else
  const char* prefix = line.level == LogLevel::Error ? "error " : line.level == LogLevel::Warning ? "warning " : "";
  std::fprintf(stderr, "%s[%s] %s\n", prefix, line.tag.c_str(), line.text.c_str());
#endif
}

}  // namespace wr
