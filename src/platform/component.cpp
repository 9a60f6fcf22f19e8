#include "platform/component.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace wr {

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
const Time& Component::time() const { return engine().time(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // In a scene that is not live, or under an inactive object, only the flag changes: the scene is
  // not asked to activate or deactivate anything.
  if (!scene().isLive() || !object_->activeInHierarchy()) return;
  if (on)
    scene().activateComponent(*this);
  else
    scene().deactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

SequenceId Component::startSequence(TimedSequence sequence) {
  return scene().sequences().start(std::move(sequence), this);
}

void Component::stopAllSequences() { scene().sequences().stopAll(this); }

void Component::log(std::string_view text) const { engine().log().info(typeName(), text); }

bool Component::saysMissing(std::string_view what, std::string_view why) const {
  for (const std::string& said : saidMissing_)
    if (said == what) return false;
  saidMissing_.emplace_back(what);
  engine().log().warning(typeName(), "'" + object().path() + "': " + std::string(what) + " " + std::string(why) +
                                         "; what needs it is skipped");
  return false;
}

}  // namespace wr
