// The two clocks, the fixed step and the timed sequences.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace wr {
namespace {

// Sums the real length of each step as well as counting them, so a test can check both how many
// steps ran and how long each one is on the real clock.
struct StepCounter : Component {
  int steps = 0;
  double realSum = 0;
  void physicsTick() override {
    ++steps;
    realSum += time().fixedUnscaledDeltaTime();
  }
};

// A step is 0.02 s of game time, so one real second at scale 1.2 gives 1.2 / 0.02 = 60 steps and
// at scale 1.0 gives 50. The 24 fps case expects the same 60, because the count must follow
// elapsed time and not the number of frames.
TEST(FixedStep, SixtyStepsPerRealSecondAtScaleOnePointTwoAndNoneAtZero) {
  struct Case {
    float scale;
    double fps;
    int steps;
  };
  for (Case c : {Case{1.2f, 60, 60}, Case{1.0f, 60, 50}, Case{1.2f, 24, 60}, Case{0.0f, 60, 0}, Case{0.02f, 60, 1}}) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    auto& counter = scene.createObject("C").addComponent<StepCounter>();
    fx.engine().setTimeScale(c.scale);
    fx.runReal(1.0, 1.0 / c.fps);
    // One step of slack, since rounding in the summed frame times can put the last step on either
    // side of the end of the run.
    EXPECT_NEAR(counter.steps, c.steps, 1) << "scale " << c.scale << " at " << c.fps << " fps";
    // Scale 0 is left out because the expected length divides by it. At 1.2 a step lasts 0.02 /
    // 1.2 = 0.01667 real seconds, so 60 of them add up to one second.
    if (c.scale > 0) {
      EXPECT_NEAR(counter.realSum, counter.steps * 0.02 / c.scale, 1e-4) << "real length of a step";
    }
  }
}

TEST(FixedStep, CatchUpIsCappedAfterALongFrame) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto& counter = scene.createObject("C").addComponent<StepCounter>();
  fx.engine().setTimeScale(1.2f);
  fx.engine().frame(5.0);  // a hitch of five seconds counts as a third of a second
  // The capped third of a second is 0.4 s of game time at scale 1.2, and 0.4 / 0.02 = 20 steps.
  EXPECT_EQ(counter.steps, 20);
  EXPECT_NEAR(fx.engine().time().realTime, 1.0 / 3.0, 1e-6);
}

// Runs one sequence and records when each wait ended, in real and game time.
struct Waiter : Component {
  // The first entry is made when the sequence starts and the second when its wait ends, so a size
  // of 1 means it is still waiting.
  std::vector<std::pair<double, double>> marks;  // (real, game)
  enum class Kind { Game, Real } kind = Kind::Real;
  double seconds = 1;
  // The tests set kind and seconds after addComponent(), so they rely on this running later, once
  // frames are driven.
  void begin() override { startSequence(run()); }
  TimedSequence run() {
    marks.emplace_back(time().realTime, time().time);
    if (kind == Kind::Game)
      co_await WaitGameSeconds(seconds);
    else
      co_await WaitRealSeconds(seconds);
    marks.emplace_back(time().realTime, time().time);
  }
};

TEST(Sequences, RealTimeWaitsTakeTheSameWallTimeAtEveryScale) {
  for (float scale : {1.2f, 1.0f, 0.0f, 0.02f}) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    auto& w = scene.createObject("W").addComponent<Waiter>();
    w.seconds = 6;
    fx.engine().setTimeScale(scale);
    fx.runReal(7);
    ASSERT_EQ(w.marks.size(), 2u) << "scale " << scale;
    // A wait can end only when a frame runs, so it may overshoot by up to one frame of 1/60 s.
    EXPECT_NEAR(w.marks[1].first - w.marks[0].first, 6.0, 1.0 / 60 + 1e-9) << "scale " << scale;
  }
}

TEST(Sequences, GameTimeWaitsStretchWithTheScale) {
  const std::pair<float, double> cases[] = {{1.0f, 1.0}, {2.0f, 0.5}, {0.5f, 2.0}, {1.2f, 1.0 / 1.2}};
  for (auto [scale, realSeconds] : cases) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    auto& w = scene.createObject("W").addComponent<Waiter>();
    w.kind = Waiter::Kind::Game;
    fx.engine().setTimeScale(scale);
    fx.runReal(3);
    ASSERT_EQ(w.marks.size(), 2u);
    EXPECT_NEAR(w.marks[1].first - w.marks[0].first, realSeconds, 1.0 / 60 + 1e-9) << "scale " << scale;
    // The overshoot is again one frame, but measured in game time, where a frame is worth scale /
    // 60.
    EXPECT_NEAR(w.marks[1].second - w.marks[0].second, 1.0, scale / 60.0 + 1e-9);
  }
  test::EngineFixture frozen;
  auto& w = frozen.emptyScene().createObject("W").addComponent<Waiter>();
  w.kind = Waiter::Kind::Game;
  frozen.engine().setTimeScale(0);
  frozen.runReal(5);
  EXPECT_EQ(w.marks.size(), 1u) << "game time stands still at scale 0";
}

TEST(Sequences, FirstStepRunsAtOnceAndEachWaitResumesAtItsPointOfTheFrame) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  std::vector<std::string> log;
  struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    void physicsTick() override { log->push_back("physics"); }
    void frameTick() override { log->push_back("frame"); }
    void lateTick() override { log->push_back("late"); }
  };
  auto& probe = scene.createObject("P").addComponent<Probe>();
  probe.log = &log;
  // The captured reference lives in the closure and not in the coroutine, so seq must stay alive
  // for as long as the sequence can still resume.
  auto seq = [&]() -> TimedSequence {
    log.push_back("first step");
    co_await EndOfFrame();
    log.push_back("end of frame");
    co_await NextPhysicsStep();
    log.push_back("after physics");
    co_await NextFrame();
    log.push_back("next frame");
  };
  probe.startSequence(seq());
  EXPECT_EQ(log, std::vector<std::string>{"first step"});
  fx.engine().frame(0.02);
  fx.engine().frame(0.02);
  fx.engine().frame(0.02);
  // Each 0.02 s frame holds one physics step. NextFrame() is awaited during the second frame's
  // physics phase, yet it skips that frame's own update and resumes in the third, after the frame
  // ticks and before the late ticks.
  EXPECT_EQ(log, (std::vector<std::string>{"first step", "physics", "frame", "late", "end of frame", "physics",
                                           "after physics", "frame", "late", "physics", "frame", "next frame", "late"}));
}

TEST(Sequences, SequencesEndWithTheirScene) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto alive = std::make_shared<int>(0);
  struct Owner : Component {};
  auto& owner = scene.createObject("O").addComponent<Owner>();
  // The token is a parameter because parameters are copied into the coroutine's own state. That
  // copy is the second owner counted below, and it goes away when the coroutine is destroyed.
  auto forever = [](std::shared_ptr<int> token) -> TimedSequence {
    for (;;) {
      ++*token;
      co_await NextFrame();
    }
  };
  owner.startSequence(forever(alive));
  fx.frames(3);
  // One pass at once inside startSequence(), then one for each of the three frames.
  EXPECT_EQ(*alive, 4);
  EXPECT_EQ(alive.use_count(), 2);
  fx.emptyScene("Next");  // replacing the scene destroys the coroutine and what it holds
  EXPECT_EQ(alive.use_count(), 1);
}

TEST(Sequences, AwaitingAnAsynchronousOperation) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  struct Flag : AsyncOperation {
    bool done = false;
    bool isDone() const override { return done; }
  };
  auto op = std::make_shared<Flag>();
  bool resumed = false;
  struct Owner : Component {};
  auto seq = [](std::shared_ptr<Flag> op, bool& resumed) -> TimedSequence {
    co_await WaitFor(op);
    resumed = true;
  };
  scene.createObject("O").addComponent<Owner>().startSequence(seq(op, resumed));
  fx.frames(5);
  EXPECT_FALSE(resumed);
  // Setting a plain flag notifies nobody, so the wait has to ask isDone() again on the next frame.
  op->done = true;
  fx.frames(1);
  EXPECT_TRUE(resumed);
}

}  // namespace
}  // namespace wr
