#include "app/frame_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace wr {

FrameLog FrameLog::fromEnvironment(Log& log) {
  FrameLog frameLog;
  const char* path = std::getenv("WR_FRAME_LOG");
  if (!path || !*path) return frameLog;
  frameLog.file_.reset(std::fopen(path, "w"));
  if (!frameLog.file_) {
    log.warning("Window", std::string("no frame log: cannot write ") + path + ": " + std::strerror(errno));
    return frameLog;
  }
  std::setvbuf(frameLog.file_.get(), nullptr, _IOLBF, 0);
  std::fputs("work_ms interval_ms swap_ms quality scale\n", frameLog.file_.get());
  return frameLog;
}

void FrameLog::write(const FrameTimes& frame, int qualityLevel, float sceneScale) {
  if (!file_) return;
  std::fprintf(file_.get(), "%.3f %.3f %.3f %d %.2f\n", frame.workSeconds * 1e3, frame.intervalSeconds * 1e3,
               frame.swapSeconds * 1e3, qualityLevel, static_cast<double>(sceneScale));
}

}  // namespace wr
