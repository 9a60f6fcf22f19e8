#pragma once
// What the race shows on top of its texts when something happens: each delivered load gets a
// "+1" that rises and fades beside the job counter, which pulses gold; the third load (the won
// race) a banner and confetti; a lost race a red flash. When the end panel opens, its result line
// pops in. Everything runs on real time, so it plays the same behind the end panel's slowed
// clock or a pause, and it only ever sets elements the display's template provides.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class RaceController;
class TextLabel;
class Image;
class UiRect;

class RaceFeedback : public Component {
 public:
  TextLabel* jobCounter = nullptr;         // the job counter that pulses on a delivery
  TextLabel* deliveryFlourish = nullptr;   // "+1"
  TextLabel* celebrationBanner = nullptr;  // optional: "Job complete!" on the won race
  SceneObject* confetti = nullptr;         // optional: pieces (UiRect and Image) that fall on a win
  Image* failFlash = nullptr;              // optional: the red over the screen on a lost race
  TextLabel* resultText = nullptr;         // optional: the end panel's result line

  static constexpr double kFlourishSeconds = 1.2;
  static constexpr double kPulseSeconds = 0.6;
  static constexpr double kCelebrationSeconds = 3.5;
  static constexpr double kFlashSeconds = 1.2;
  static constexpr double kResultPopSeconds = 0.5;

  void begin() override;
  void frameTick() override;

  // Shapes of the effects over their real seconds since they began (pure, for the tests).
  // The "+1": rise in reference pixels and opacity, 0 from its end on.
  static float flourishRise(double t);
  static float flourishAlpha(double t);
  // The job counter's size over its own: 1 outside the pulse.
  static float pulseScale(double t);
  // The result line's size over its own as it pops in, settling at 1.
  static float popScale(double t);
  // The red flash's opacity.
  static float flashAlpha(double t);

  static void describe(ComponentFields<RaceFeedback>& f);

 private:
  void startDelivery(double now);
  void startCelebration(double now);
  void animate(double now);
  void placeConfetti(double t);

  RaceController* raceController = nullptr;
  std::vector<UiRect*> pieces;
  int loadsSeen = 0;
  bool decidedSeen = false;
  std::string resultSeen;
  double deliveredAt = -1, decidedAt = -1, resultAt = -1;  // real seconds; -1 not yet
  bool won = false;
  // The elements as the template made them, to return to.
  float counterSize = 32, flourishSize = 40, resultSize = 56;
  Color counterColor{1, 1, 1, 1};
  Vec2 flourishAt{0, 0};
};

}  // namespace wr
