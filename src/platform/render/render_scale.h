#pragma once
// How far the 3D scene is scaled down within a quality level while frames run late. A run of
// late frames drops one step; a long run of frames that would still be on time one step up
// raises it again. The two thresholds are far apart so that the scale does not flip between
// two steps every few frames. The estimate for the step above takes the whole frame as growing
// with the pixels, which is too careful where drawing is not all of it: so after a long stay at a
// step without running late the step above is tried anyway, and each try that runs late again waits twice
// as long before the next.
#include <array>

namespace wr {

class RenderScaleController {
 public:
  // Factors of the quality level's own render scale, largest first.
  static constexpr std::array<float, 5> kSteps{1.0f, 0.85f, 0.72f, 0.6f, 0.5f};

  struct Settings {
    double budgetSeconds = 1.0 / 60.0;  // one frame of the display
    double lateShare = 0.95;            // a frame over this share of the budget is late
    double raiseShare = 0.8;            // one step up must be expected within this share
    int lateFrames = 8;                 // late frames (net of on-time ones) that drop a step
    int fastFrames = 90;                // frames in a row fast enough for the step above
    int settleFrames = 3;               // frames not judged after a change (new targets)
    int tryAfterFrames = 300;           // frames at a step without a drop before the one above is tried
    int tryFrames = 60;                 // a try that drops again within these failed
    int longestWaitFrames = 4800;       // the wait between tries doubles up to this
  };

  RenderScaleController() = default;
  explicit RenderScaleController(const Settings& settings) : settings_(settings) {}

  // The work time of one frame at the current scale; times of 0 or less are not measurements.
  void frame(double workSeconds);
  // Held: the full scale, and nothing counted until released.
  void hold(bool held);
  bool held() const { return held_; }
  float scale() const { return held_ ? 1.0f : kSteps[static_cast<std::size_t>(step_)]; }
  int step() const { return held_ ? 0 : step_; }

 private:
  Settings settings_;
  int step_ = 0;
  int late_ = 0;
  int fast_ = 0;
  int settle_ = 0;
  int atStep_ = 0;  // frames at this step (late ones too: too many of them drop it anyway)
  int wait_ = -1;    // frames at a step before the next try (the settings' at first)
  int trying_ = -1;  // frames since the try, -1 when not trying
  bool held_ = false;
};

}  // namespace wr
