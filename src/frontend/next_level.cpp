#include "frontend/next_level.h"

#include "frontend/loading_label.h"
#include "platform/engine.h"
#include "platform/ui/text_label.h"

namespace wr {

void NextLevel::begin() { startSequence(LoadMainMenu()); }

TimedSequence NextLevel::LoadMainMenu() {
  timer += time().deltaTime;
  while (true) {
    if (optionalRef(loadingText, "loadingText")) loadingText->setText(LoadingLabelFor(timer));
    if (timer >= 4) break;
    co_await NextPhysicsStep();
    timer += time().fixedDeltaTime();
  }
  timer = 0;
  co_await NextPhysicsStep();
  engine().loadSceneAsync("MainMenu");
}

void NextLevel::describe(ComponentFields<NextLevel>& f) {
  f.field("loadingText", &NextLevel::loadingText).inspect("timer", &NextLevel::timer);
}

}  // namespace wr
