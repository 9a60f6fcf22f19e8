#include "minigames/crane_sounds.h"

#include <cmath>

#include "minigames/crane_control.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene_object.h"

namespace wr {

void CraneSounds::begin() {
  crane_ = getComponent<CraneControl>();
  if (!found(crane_, "a CraneControl on this object")) return;
  if (crane_->body) lastTurn_ = crane_->body->transform().localRotation();
  if (crane_->craneSand) lastLoad_ = crane_->craneSand->transform().localScale();
  for (AudioSource* s : {motorSource, sandSource})
    if (s) s->loop = true;
  if (motorSource && !motorSource->clip) motorSource->clip = AudioClip::named("crane_motor");
  if (sandSource && !sandSource->clip) sandSource->clip = AudioClip::named("sand_pour");
}

void CraneSounds::frameTick() {
  // A parked crane (the garage's, the menu's) is switched off: nothing it shows moves by itself.
  if (!crane_ || !crane_->isActiveAndEnabled() || !crane_->body || !crane_->craneSand) return;
  const Quat turn = crane_->body->transform().localRotation();
  const Vec3 load = crane_->craneSand->transform().localScale();
  // Not a bit-for-bit compare: a turn by nothing may still round the rotation a little.
  const bool turning = std::abs(glm::dot(turn, lastTurn_)) < 1 - 1e-6f;
  const bool pouring = glm::length(load - lastLoad_) > 1e-5f;
  lastTurn_ = turn;
  lastLoad_ = load;
  motorOn_ = turning || pouring;
  sandOn_ = pouring;
  if (optionalRef(motorSource, "motorSource")) motorSource->fadeTo(motorOn_ ? motorVolume : 0, fadeSeconds);
  if (optionalRef(sandSource, "sandSource")) sandSource->fadeTo(sandOn_ ? sandVolume : 0, fadeSeconds);
}

void CraneSounds::describe(ComponentFields<CraneSounds>& f) {
  using C = CraneSounds;
  f.field("motorSource", &C::motorSource)
      .field("sandSource", &C::sandSource)
      .field("motorVolume", &C::motorVolume)
      .field("sandVolume", &C::sandVolume)
      .field("fadeSeconds", &C::fadeSeconds)
      .inspect("motorOn", &C::motorOn_)
      .inspect("sandOn", &C::sandOn_);
}

}  // namespace wr
