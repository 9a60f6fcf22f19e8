// The race's flourishes: the "+1" and the job counter's pulse on each delivery, the banner and
// confetti of a won race, the red flash of a lost one and the end panel's result popping in; all
// on the real clock, so they play out behind the end panel's slowed game time too.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"
#include "race/race_feedback.h"
#include "race_fixture.h"

namespace wr::test {
namespace {

class RaceFeedbackTest : public ::testing::Test, public RaceFixture {
 protected:
  RaceController& startWithFeedback() {
    nlohmann::json text = nlohmann::json::parse(raceSceneText());
    const auto label = [](const char* name, float size) {
      return nlohmann::json{{"name", name},
                            {"components", {{{"type", "UiRect"}, {"anchoredPosition", {10, -50}}},
                                            {{"type", "TextLabel"}, {"fontSize", size}}}}};
    };
    text["objects"].push_back(label("Counter", 32));
    text["objects"].push_back(label("Flourish", 40));
    text["objects"].push_back(label("Banner", 64));
    text["objects"].push_back(label("Result", 56));
    text["objects"].push_back({{"name", "Flash"}, {"components", {{{"type", "Image"}, {"color", "#ff000000"}}}}});
    text["objects"].push_back(
        {{"name", "Feedback"},
         {"components", {{{"type", "RaceFeedback"}, {"jobCounter", "Counter"}, {"deliveryFlourish", "Flourish"},
                          {"celebrationBanner", "Banner"}, {"failFlash", "Flash"}, {"resultText", "Result"}}}}});
    fx.sceneFromText(text.dump(), "race_feedback.json");
    race = scene().findComponent<RaceController>();
    fx.frames(2);
    return *race;
  }
  TextLabel& label(const char* path) { return *byPath(path)->getComponent<TextLabel>(); }
  // Runs real seconds at 60 frames a second, behind the end panel's slowed clock.
  void runReal(double seconds) {
    engine().setTimeScale(0.02f);
    fx.runReal(seconds);
  }
};

TEST_F(RaceFeedbackTest, EachDeliveryRaisesAPlusOneAndPulsesTheCounterForItsRealSecondsOnly) {
  RaceController& r = startWithFeedback();
  const Color counterColour = label("Counter").color;
  EXPECT_EQ(label("Flourish").text, "");
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    ++r.sandLoads;
    fx.frames(1);
    EXPECT_EQ(label("Flourish").text, "+1");
    EXPECT_FLOAT_EQ(label("Flourish").color.a, 1);
    runReal(0.3);
    EXPECT_GT(label("Counter").fontSize, 32 * 1.3f) << "the counter swells mid-pulse";
    EXPECT_NE(label("Counter").color, counterColour);
    EXPECT_GT(byPath("Flourish")->getComponent<UiRect>()->anchoredPosition.y, -50) << "the +1 rises";
    runReal(0.4);
    EXPECT_FLOAT_EQ(label("Counter").fontSize, 32) << "back to its size after 0.6 s";
    EXPECT_EQ(label("Counter").color, counterColour);
    EXPECT_EQ(label("Flourish").text, "+1");
    runReal(0.55);
    EXPECT_EQ(label("Flourish").text, "") << "gone 1.2 s after the delivery";
    EXPECT_FLOAT_EQ(byPath("Flourish")->getComponent<UiRect>()->anchoredPosition.y, -50);
  }
}

TEST_F(RaceFeedbackTest, AWonRaceCelebratesAndALostOneFlashesRedEachForItsTimeOnly) {
  struct Case {
    bool won;
    const char* shown;
    double lasts;
  };
  for (const Case c : {Case{true, "Banner", RaceFeedback::kCelebrationSeconds}, Case{false, "Flash", RaceFeedback::kFlashSeconds}}) {
    SCOPED_TRACE(c.shown);
    RaceController& r = startWithFeedback();
    EXPECT_FALSE(byPath("Banner")->activeSelf());
    EXPECT_FALSE(byPath("Flash")->activeSelf());
    r.raceCompleted = true;
    r.raceWon = c.won;
    fx.frames(1);
    EXPECT_TRUE(byPath(c.shown)->activeSelf());
    EXPECT_FALSE(byPath(c.won ? "Flash" : "Banner")->activeSelf()) << "one or the other";
    if (!c.won) {
      EXPECT_GT(byPath("Flash")->getComponent<Image>()->color.a, 0.4f);
    }
    runReal(c.lasts - 0.2);
    EXPECT_TRUE(byPath(c.shown)->activeSelf());
    runReal(0.3);
    EXPECT_FALSE(byPath(c.shown)->activeSelf());
    // The end panel's result line pops in, gold for a win and red for a loss, and settles.
    label("Result").setText(c.won ? "You made it!" : "You Failed!");
    fx.frames(1);
    EXPECT_GT(label("Result").fontSize, 56 * 1.3f);
    EXPECT_EQ(label("Result").color.r > label("Result").color.b, true);
    EXPECT_EQ(label("Result").color.g > 0.6f, c.won);
    runReal(RaceFeedback::kResultPopSeconds);
    EXPECT_FLOAT_EQ(label("Result").fontSize, 56);
  }
}

TEST(RaceFeedbackShapes, EachEffectStartsAtItsMarkAndEndsWhereItLeavesTheElement) {
  using R = RaceFeedback;
  EXPECT_FLOAT_EQ(R::flourishAlpha(0), 1);
  EXPECT_FLOAT_EQ(R::flourishAlpha(R::kFlourishSeconds), 0);
  EXPECT_FLOAT_EQ(R::flourishRise(R::kFlourishSeconds), 0);
  EXPECT_FLOAT_EQ(R::pulseScale(0), 1);
  EXPECT_FLOAT_EQ(R::pulseScale(R::kPulseSeconds), 1);
  EXPECT_FLOAT_EQ(R::popScale(0), 1.5f);
  EXPECT_FLOAT_EQ(R::popScale(R::kResultPopSeconds), 1);
  EXPECT_FLOAT_EQ(R::flashAlpha(R::kFlashSeconds), 0);
  // Between its ends the +1 only climbs and only fades.
  float rise = -1, alpha = 2;
  for (double t = 0; t < R::kFlourishSeconds; t += 0.05) {
    EXPECT_GE(R::flourishRise(t), rise) << t;
    EXPECT_LE(R::flourishAlpha(t), alpha) << t;
    rise = R::flourishRise(t);
    alpha = R::flourishAlpha(t);
  }
}

}  // namespace
}  // namespace wr::test
