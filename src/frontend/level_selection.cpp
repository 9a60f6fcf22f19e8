#include "frontend/level_selection.h"

#include "frontend/level_selection_adverts.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"

namespace wr {

void LevelSelection::begin() { selectLevelAds = scene().findComponent<LevelSelectionAdverts>(); }

void LevelSelection::UpdateLevelToPlay(int level) {
  engine().prefs().setInt("LevelChosen", level);
  if (!selectLevelAds) {
    StartRace();
    return;
  }
  selectLevelAds->PlayButtonAd();
}

void LevelSelection::StartRace() { engine().loadScene(scene().buildIndex() + 1); }
void LevelSelection::ReturnToMainMenu() { engine().loadScene("MainMenu"); }

void LevelSelection::describe(ComponentFields<LevelSelection>& f) {
  using L = LevelSelection;
  f.action("UpdateLevelToPlay", &L::UpdateLevelToPlay).action("StartRace", &L::StartRace).action("ReturnToMainMenu", &L::ReturnToMainMenu);
}

}  // namespace wr
