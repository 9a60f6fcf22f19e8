#pragma once
// One level button of level selection; shows the level's best time when the store has one.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class LevelSelection;
class TextLabel;

class ButtonLevel : public Component {
 public:
  int levelToPlay = 1;                // 1 to 4
  TextLabel* bestTimeText = nullptr;  // "Best: 1:23.4", or "No record yet"

  void begin() override;
  void PlayLevel();

  // A best time of the race clock as the button shows it; at most 1 s means no record.
  static std::string bestTimeLabel(float seconds);
  static void describe(ComponentFields<ButtonLevel>& f);

 private:
  LevelSelection* levelSelection = nullptr;
};

}  // namespace wr
