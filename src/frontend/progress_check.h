#pragma once
// The boot screen's first step: the player's saved progress must be read before anything of the
// game reads or writes it. A store that another program holds is tried again every
// `retryEverySeconds` for up to `waitSeconds` (real seconds on the engine's clock, so a headless
// run waits the same frames every time) while the screen says it is loading; the frames go on.
// If it still cannot be read, the screen says why in plain words and offers to try again or to
// play without saving (then nothing of this run reaches the file). A store that was read but
// cannot be written, or a damaged one that was set aside, is said on screen before play goes on.
// Once the store is settled the boot proper (`boot`, inactive in the scene) starts.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/enum_range.h"

namespace wr {

class SceneObject;
class TextLabel;

class ProgressCheck : public Component {
 public:
  // Set by the scene.
  SceneObject* boot = nullptr;                 // the rest of the boot; activated once the store is settled
  SceneObject* waiting = nullptr;              // "loading your progress", shown while the store is tried again
  SceneObject* panel = nullptr;                // holds the message and the buttons
  TextLabel* message = nullptr;                // what happened to the store, in plain words
  SceneObject* tryAgainButton = nullptr;       // shown when the store could not be read
  SceneObject* withoutSavingButton = nullptr;  // likewise
  SceneObject* continueButton = nullptr;       // shown after a notice (read but not writable, set aside)
  float waitSeconds = 5;                       // real seconds of trying before the player is asked
  float retryEverySeconds = 0.25f;             // real seconds between two tries

  enum class Phase { Waiting, Asking, Notice, Done };
  Phase phase = Phase::Waiting;  // internal; read by tests and traces

  void created() override;
  void frameTick() override;

  void TryAgain();
  void PlayWithoutSaving();
  void Continue();

  static void describe(ComponentFields<ProgressCheck>& f);

 private:
  // Looks at the store once it has been read (or given up on): a notice, or on with the boot.
  void settle();
  void show(Phase next, const std::string& text);

  double waited_ = 0;     // real seconds since the waiting began
  double sinceTry_ = 0;   // real seconds since the last try
};

template <> struct EnumRange<ProgressCheck::Phase> { static constexpr int count = 4; };

}  // namespace wr
