#pragma once
// Time as components see it. Game time runs at the global time scale; real time does not.
namespace wr {

struct Time {
  static constexpr float kFixedStep = 0.02f;          // physics step, seconds of game time
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;  // longest real frame the loop accepts
  static constexpr int kMaxStepsPerFrame = 20;          // catch-up cap: 1/3 s at scale 1.2

  float timeScale = 1.0f;
  float deltaTime = 0;          // this frame, game seconds (the physics step inside physics ticks)
  float unscaledDeltaTime = 0;  // this frame, real seconds
  double time = 0;              // game seconds since start
  double realTime = 0;          // real seconds since start
  long long frameCount = 0;
  bool inPhysicsStep = false;

  // Length of one physics step in game seconds.
  float fixedDeltaTime() const { return kFixedStep; }
  // Real seconds that one physics step stands for at the current scale; 0 at scale 0 (no step runs).
  float fixedUnscaledDeltaTime() const { return timeScale > 0 ? kFixedStep / timeScale : 0.0f; }
};

}  // namespace wr
