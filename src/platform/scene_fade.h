#pragma once
// The fade between scenes: once a load is requested the screen darkens for `outSeconds` of real
// time and the load lands when it is black; the new scene then comes in from black over
// `inSeconds`. Both count on the engine's real clock (the simulated one in headless runs), so a
// fade does not depend on the time scale (0 behind a pause, 0.02 behind the end panel) nor on
// the machine's speed. A fade never holds input: the old scene takes presses until it goes, the
// new one from its first frame.
//
// Off (both lengths 0) unless the run mode switches it on: a load then lands as the engine
// contract says, at the end of the frame that asked for it.
namespace wr {

class SceneFade {
 public:
  // The lengths the game's window uses.
  static constexpr float kOutSeconds = 0.2f;
  static constexpr float kInSeconds = 0.3f;

  SceneFade() = default;
  SceneFade(float outSeconds, float inSeconds);

  bool fadesOut() const { return outSeconds_ > 0; }
  float outSeconds() const { return outSeconds_; }
  float inSeconds() const { return inSeconds_; }

  // A load was requested at `now`: the screen starts darkening (a second request keeps the fade
  // that is under way).
  void loadRequested(double now);
  // Whether a requested load may land at `now`: once the fade out that its request began is black
  // (at once when nothing is fading out).
  bool mayLand(double now) const;
  // The new scene went live at `now` (or the load failed and the old one stays): in from black.
  void landed(double now);
  // How black the screen is at `now`, 0 (clear) to 1.
  float blackness(double now) const;

 private:
  enum class Phase { Clear, Out, In };
  float outSeconds_ = 0;
  float inSeconds_ = 0;
  Phase phase_ = Phase::Clear;
  double since_ = 0;  // real seconds at which the phase began
};

}  // namespace wr
