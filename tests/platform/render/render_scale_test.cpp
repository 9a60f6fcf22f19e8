// The 3D scene's scale within a quality level: down a step after a run of late frames, back up
// only after a long run of frames that would still be on time one step up, full while held.
#include <gtest/gtest.h>

#include "platform/render/render_scale.h"

namespace wr::test {
namespace {

constexpr double kBudget = 1.0 / 60.0;

RenderScaleController::Settings quick() {
  RenderScaleController::Settings s;
  s.lateFrames = 3;
  s.fastFrames = 5;
  s.settleFrames = 1;
  return s;
}

void feed(RenderScaleController& c, double seconds, int frames) {
  for (int i = 0; i < frames; ++i) c.frame(seconds);
}

TEST(RenderScale, SustainedLateFramesStepDownToTheFloorAndNoFurther) {
  RenderScaleController::Settings s = quick();
  s.tryAfterFrames = 20;  // running late at the lowest step earns no try above
  RenderScaleController c(s);
  EXPECT_EQ(c.scale(), 1.0f);
  feed(c, kBudget * 2, 3);
  EXPECT_EQ(c.step(), 1);
  feed(c, kBudget * 2, 1);  // the frame after a change is not judged
  feed(c, kBudget * 2, 2);
  EXPECT_EQ(c.step(), 1);
  feed(c, kBudget * 2, 1);
  EXPECT_EQ(c.step(), 2);
  feed(c, kBudget * 2, 100);
  EXPECT_EQ(c.step(), static_cast<int>(RenderScaleController::kSteps.size()) - 1);
  bool rose = false;
  for (int i = 0; i < 50; ++i) {  // mostly late, now and then on time
    feed(c, kBudget * 2, 2);
    c.frame(kBudget * 0.5);
    rose = rose || c.step() < static_cast<int>(RenderScaleController::kSteps.size()) - 1;
  }
  EXPECT_FALSE(rose);
  EXPECT_EQ(c.scale(), RenderScaleController::kSteps.back());
}

TEST(RenderScale, OccasionalLateFramesAmongOnTimeOnesKeepTheScale) {
  RenderScaleController c(quick());
  for (int i = 0; i < 50; ++i) {
    c.frame(kBudget * 1.5);
    c.frame(kBudget * 0.5);
  }
  EXPECT_EQ(c.step(), 0);
  // Late frames in a row still count after an on-time one was subtracted.
  feed(c, kBudget * 1.5, 2);
  c.frame(kBudget * 0.5);
  feed(c, kBudget * 1.5, 2);
  EXPECT_EQ(c.step(), 1);
}

TEST(RenderScale, RecoversOnlyWhenTheStepAboveWouldStillBeOnTime) {
  const float down = RenderScaleController::kSteps[1];
  const double grow = 1.0 / (down * down);  // pixels one step up, against this step's
  struct Case {
    double share;  // of the budget, per frame at step 1
    int stepAfter;
  };
  const Case cases[] = {
      {0.3, 0},                 // comfortably fast
      {0.79 / grow, 0},         // just within the share expected one step up
      {0.81 / grow, 1},         // just over: stays (on time here, but would not be there)
      {0.9, 1},                 // on time, not fast
      {0.96, static_cast<int>(RenderScaleController::kSteps.size()) - 1},  // late: down and on down
  };
  for (const Case& k : cases) {
    RenderScaleController c(quick());
    feed(c, kBudget * 2, 3);
    ASSERT_EQ(c.step(), 1);
    feed(c, kBudget * k.share, 1 + 40);
    EXPECT_EQ(c.step(), k.stepAfter) << k.share;
  }
}

TEST(RenderScale, ASlowFrameRestartsTheRunTowardsRecovery) {
  RenderScaleController c(quick());
  feed(c, kBudget * 2, 3);
  c.frame(kBudget * 0.3);  // settling
  feed(c, kBudget * 0.3, 4);
  c.frame(kBudget * 0.9);  // on time, but not fast enough for the step above
  feed(c, kBudget * 0.3, 4);
  EXPECT_EQ(c.step(), 1);
  c.frame(kBudget * 0.3);
  EXPECT_EQ(c.step(), 0);
}

TEST(RenderScale, TriesTheStepAboveAfterALongRunOnTimeAndWaitsLongerAfterEachFailedTry) {
  RenderScaleController::Settings s = quick();
  s.tryAfterFrames = 20;
  s.tryFrames = 10;
  s.longestWaitFrames = 50;
  RenderScaleController c(s);
  const double onTime = kBudget * 0.9;  // on time, yet not expected to fit one step up
  feed(c, kBudget * 2, 3);
  ASSERT_EQ(c.step(), 1);
  feed(c, onTime, 1 + 19);
  EXPECT_EQ(c.step(), 1);
  c.frame(onTime);
  EXPECT_EQ(c.step(), 0) << "no try after a long run on time";
  // The try runs late: back down, and the next try waits twice as long.
  feed(c, kBudget * 2, 1 + 3);
  ASSERT_EQ(c.step(), 1);
  feed(c, onTime, 1 + 39);
  EXPECT_EQ(c.step(), 1);
  c.frame(onTime);
  ASSERT_EQ(c.step(), 0);
  // Another failed try: the wait doubles again, up to its longest.
  feed(c, kBudget * 2, 1 + 3);
  feed(c, onTime, 1 + 49);
  EXPECT_EQ(c.step(), 1);
  c.frame(onTime);
  ASSERT_EQ(c.step(), 0);
  // This try holds: the wait is back to its first length for the next drop.
  feed(c, onTime, 1 + 10);
  EXPECT_EQ(c.step(), 0);
  feed(c, kBudget * 2, 3);
  ASSERT_EQ(c.step(), 1);
  feed(c, onTime, 1 + 20);
  EXPECT_EQ(c.step(), 0);
}

TEST(RenderScale, HeldFullWithNothingCountedAndUnmeasuredFramesIgnored) {
  RenderScaleController c(quick());
  feed(c, kBudget * 2, 3);
  ASSERT_EQ(c.step(), 1);
  c.hold(true);
  EXPECT_EQ(c.scale(), 1.0f);
  feed(c, kBudget * 3, 50);
  EXPECT_EQ(c.scale(), 1.0f);
  c.hold(false);
  EXPECT_EQ(c.step(), 1) << "back to the step it had";
  feed(c, 0, 50);
  feed(c, -1, 50);
  EXPECT_EQ(c.step(), 1);
}

}  // namespace
}  // namespace wr::test
