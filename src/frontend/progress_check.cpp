#include "frontend/progress_check.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/text_label.h"

namespace wr {

namespace {

constexpr const char* kTag = "ProgressCheck";

// Why, in the player's words first and then in the system's.
std::string reason(const PreferenceStore& prefs) {
  const char* plain = "The file of your progress could not be opened.";
  switch (prefs.cause()) {
    case PreferenceStore::Cause::Busy: plain = "Another program is using the file of your progress."; break;
    case PreferenceStore::Cause::NoSpace: plain = "The disk is full."; break;
    case PreferenceStore::Cause::NoAccess: plain = "The folder of your progress cannot be written to or read."; break;
    default: break;
  }
  return std::string(plain) + " (" + prefs.problem() + ")";
}

}  // namespace

void ProgressCheck::created() {
  if (engine().prefs().status() == PreferenceStore::Status::Unread) {
    show(Phase::Waiting, "");
    engine().log().info(kTag, "waiting for the saved progress: " + engine().prefs().problem());
    return;
  }
  settle();
}

void ProgressCheck::frameTick() {
  if (phase != Phase::Waiting) return;
  waited_ += time().unscaledDeltaTime;
  sinceTry_ += time().unscaledDeltaTime;
  if (sinceTry_ < retryEverySeconds && waited_ < waitSeconds) return;
  sinceTry_ = 0;
  PreferenceStore& prefs = engine().prefs();
  if (prefs.retryRead()) {
    settle();
    return;
  }
  if (waited_ >= waitSeconds)
    show(Phase::Asking, "Your saved progress could not be read.\n" + reason(prefs) +
                            "\nTry again, or play without saving: nothing of this game would be kept.");
}

void ProgressCheck::settle() {
  const PreferenceStore& prefs = engine().prefs();
  switch (prefs.status()) {
    case PreferenceStore::Status::NotWritable:
      show(Phase::Notice, "Your progress was read, but it cannot be saved now.\n" + reason(prefs) +
                              "\nThe game keeps trying to save it as you play.");
      return;
    case PreferenceStore::Status::NotSaving:
      show(Phase::Notice, "Your saved progress is damaged and cannot be replaced.\n" + reason(prefs) +
                              "\nThe game goes on without saving.");
      return;
    default: break;
  }
  if (!prefs.setAside().empty()) {
    show(Phase::Notice, "Your saved progress was damaged. What could still be read is kept;\nthe damaged file is kept as " +
                            prefs.setAside().filename().string() + ".");
    return;
  }
  show(Phase::Done, "");
}

void ProgressCheck::show(Phase next, const std::string& text) {
  phase = next;
  waiting->setActive(next == Phase::Waiting);
  panel->setActive(next == Phase::Asking || next == Phase::Notice);
  tryAgainButton->setActive(next == Phase::Asking);
  withoutSavingButton->setActive(next == Phase::Asking);
  continueButton->setActive(next == Phase::Notice);
  message->setText(text);
  if (!text.empty()) engine().log().warning(kTag, text);
  if (next == Phase::Waiting) waited_ = sinceTry_ = 0;
  if (next == Phase::Done) boot->setActive(true);
}

void ProgressCheck::TryAgain() {
  if (phase != Phase::Asking) return;
  if (engine().prefs().retryRead())
    settle();
  else
    show(Phase::Waiting, "");
}

void ProgressCheck::PlayWithoutSaving() {
  if (phase != Phase::Asking) return;
  engine().prefs().playWithoutSaving();
  show(Phase::Done, "");
}

void ProgressCheck::Continue() {
  if (phase == Phase::Notice) show(Phase::Done, "");
}

void ProgressCheck::describe(ComponentFields<ProgressCheck>& f) {
  using P = ProgressCheck;
  f.field("boot", &P::boot)
      .field("waiting", &P::waiting)
      .field("panel", &P::panel)
      .field("message", &P::message)
      .field("tryAgainButton", &P::tryAgainButton)
      .field("withoutSavingButton", &P::withoutSavingButton)
      .field("continueButton", &P::continueButton)
      .field("waitSeconds", &P::waitSeconds)
      .field("retryEverySeconds", &P::retryEverySeconds)
      .action("TryAgain", &P::TryAgain)
      .action("PlayWithoutSaving", &P::PlayWithoutSaving)
      .action("Continue", &P::Continue)
      .inspect("phase", &P::phase);
}

}  // namespace wr
