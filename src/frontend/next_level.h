#pragma once
// A plain loading screen: the same animated label for four seconds of game time, then the main
// menu, with no advert.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class TextLabel;
class Image;
class UiRect;

class NextLevel : public Component {
 public:
  double timer = 0;  // game seconds since the animation began
  TextLabel* loadingText = nullptr;
  Image* progressFill = nullptr;     // optional: the bar that fills over the four seconds
  UiRect* progressMarker = nullptr;  // optional: what rides on the bar's end

  void begin() override;
  TimedSequence LoadMainMenu();

  static void describe(ComponentFields<NextLevel>& f);
};

}  // namespace wr
