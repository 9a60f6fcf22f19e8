#include "app/frame_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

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
  std::fputs("work_ms interval_ms swap_ms quality scale cost_ms cpu_ms shown_s\n", frameLog.file_.get());
  return frameLog;
}

namespace {
double processCpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The system's monotonic clock, which a script that starts the game can read too: the first
// line's value less the time of its exec is the start-up's length.
double monotonicSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

void FrameLog::write(const FrameTimes& frame, int qualityLevel, float sceneScale) {
  if (!file_) return;
  const double cpu = processCpuSeconds();
  const double cpuMs = cpuAtLastLine_ < 0 ? 0 : (cpu - cpuAtLastLine_) * 1e3;
  cpuAtLastLine_ = cpu;
  std::fprintf(file_.get(), "%.3f %.3f %.3f %d %.2f %.3f %.3f %.6f\n", frame.workSeconds * 1e3,
               frame.intervalSeconds * 1e3, frame.swapSeconds * 1e3, qualityLevel, static_cast<double>(sceneScale),
               frame.costSeconds * 1e3, cpuMs, monotonicSeconds());
}

}  // namespace wr
