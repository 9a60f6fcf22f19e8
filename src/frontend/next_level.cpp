#include "frontend/next_level.h"

#include "frontend/loading_label.h"
#include "platform/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace wr {

void NextLevel::begin() { startSequence(LoadMainMenu()); }

TimedSequence NextLevel::LoadMainMenu() {
  timer += time().deltaTime;
  while (true) {
    if (optionalRef(loadingText, "loadingText")) loadingText->setText(LoadingLabelFor(timer));
    ShowLoadingProgress(progressFill, progressMarker, timer);
    if (timer >= 4) break;
    co_await NextPhysicsStep();
    timer += time().fixedDeltaTime();
  }
  timer = 0;
  co_await NextPhysicsStep();
  engine().loadSceneAsync("MainMenu");
}

void NextLevel::describe(ComponentFields<NextLevel>& f) {
  f.field("loadingText", &NextLevel::loadingText)
      .field("progressFill", &NextLevel::progressFill)
      .field("progressMarker", &NextLevel::progressMarker).inspect("timer", &NextLevel::timer);
}

}  // namespace wr
