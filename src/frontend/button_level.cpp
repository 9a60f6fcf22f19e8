#include "frontend/button_level.h"

#include <cmath>
#include <cstdio>

#include "frontend/level_selection.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"

namespace wr {

// The comparison is written as a negation so that NaN also ends up as no record.
std::string ButtonLevel::bestTimeLabel(float seconds) {
  // The race stores a record only over 1 s, so the default 0 (and anything at or below 1) is none.
  if (!(seconds > 1) || !std::isfinite(seconds) || seconds > 1e6f) return "No record yet";
  // Rounding to tenths comes before the split, so 59.96 becomes 600 tenths and reads 1:00.0, not
  // 0:60.0. Likewise 83.46 becomes 835 and reads 1:23.5.
  const long tenths = std::lround(double(seconds) * 10);
  char text[40];
  std::snprintf(text, sizeof text, "Best: %ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return text;
}

void ButtonLevel::begin() {
  levelSelection = scene().findComponent<LevelSelection>();
  bestTimeText->setText(bestTimeLabel(engine().prefs().getFloat("Level" + std::to_string(levelToPlay), 0)));
}

void ButtonLevel::PlayLevel() {
  if (found(levelSelection, "the LevelSelection")) levelSelection->UpdateLevelToPlay(levelToPlay);
}

void ButtonLevel::describe(ComponentFields<ButtonLevel>& f) {
  f.field("levelToPlay", &ButtonLevel::levelToPlay)
      .required("bestTimeText", &ButtonLevel::bestTimeText)
      .action("PlayLevel", &ButtonLevel::PlayLevel);
}

}  // namespace wr
