#pragma once
// The window's pictures: the one of a --screenshot run, written after its frames, and the
// series of --shots, one every --shot-every seconds of the engine's real time (named by that
// time, so a race's pictures sort in the order they were taken).
#include <string>

namespace wr {

struct AppOptions;
class GlRenderer;
class Log;

class Screenshots {
 public:
  Screenshots(const AppOptions& options, const GlRenderer& renderer, Log& log);

  // A --screenshot run: draws its frames at the quality level's own pace and then ends.
  bool takingPicture() const { return !picture_.empty(); }
  // After a frame is drawn: the next picture of the series, when one is due at `playedFor`.
  void afterFrame(double playedFor);
  // Whether the --screenshot picture is due once `drawn` frames are drawn.
  bool pictureDue(int drawn) const { return takingPicture() && drawn >= pictureAfterFrames_; }
  // Writes it; false (and an error in the log) when it could not be written.
  bool writePicture();

 private:
  bool write(const std::string& file);

  const GlRenderer& renderer_;
  Log& log_;
  std::string picture_;  // --screenshot FILE
  int pictureAfterFrames_ = 1;
  std::string seriesDir_;  // --shots DIR; empty: no series
  double every_ = 1;       // real seconds between the series' pictures
  double nextShot_ = 0;    // real time of the series' next picture
};

}  // namespace wr
