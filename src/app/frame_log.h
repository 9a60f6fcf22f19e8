#pragma once
// A measuring run's frame times (WR_FRAME_LOG=path): one line per frame with its work, interval
// and swap in milliseconds, the quality level, the 3D scene's scale, the frame's cost (what the
// quality and the scale are judged by), the process's CPU time since the previous line (all
// its threads: the software renderer's too) and the system's monotonic clock when the frame was
// shown, in seconds. Each line is written whole as the frame ends, so a
// run that is cut short keeps every frame it showed.
#include <cstdio>
#include <memory>
#include <string>

#include "app/frame_pacer.h"

namespace wr {

class Log;

class FrameLog {
 public:
  // Opens the file named by WR_FRAME_LOG, if it is set; a file that cannot be made is said in
  // the log and the run goes on without one.
  static FrameLog fromEnvironment(Log& log);

  bool writing() const { return file_ != nullptr; }
  void write(const FrameTimes& frame, int qualityLevel, float sceneScale);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  double cpuAtLastLine_ = -1;
};

}  // namespace wr
