/*
 * Starts one timed sequence in begin; sceneName is read only after the wait, so a value set
 * meanwhile still counts.
 */
#include "frontend/scene_advance.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace wr {

void SceneAdvance::begin() { startSequence(Advance()); }

TimedSequence SceneAdvance::Advance() {
  co_await WaitRealSeconds(delaySeconds);
  if (!sceneName.empty())
    engine().loadScene(sceneName);
  else
    engine().loadScene(scene().buildIndex() + 1);
}

}  // namespace wr
