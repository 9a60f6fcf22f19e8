#include "race/race_sounds.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene.h"
#include "race/race_controller.h"

namespace wr {

void RaceSounds::begin() {
  race_ = scene().findComponent<RaceController>();
  found(race_, "the RaceController");
  if (!winSting) winSting = AudioClip::named("win_sting");
  if (!loseSting) loseSting = AudioClip::named("lose_sting");
}

void RaceSounds::frameTick() {
  if (stingPlayed_ || !race_ || !race_->raceCompleted) return;
  stingPlayed_ = true;
  if (optionalRef(musicSource, "musicSource")) musicSource->fadeTo(0, musicFadeSeconds);
  if (optionalRef(stingSource, "stingSource")) stingSource->playOneShot(race_->raceWon ? winSting : loseSting);
}

void RaceSounds::describe(ComponentFields<RaceSounds>& f) {
  using R = RaceSounds;
  f.field("musicSource", &R::musicSource)
      .field("stingSource", &R::stingSource)
      .field("winSting", &R::winSting)
      .field("loseSting", &R::loseSting)
      .field("musicFadeSeconds", &R::musicFadeSeconds)
      .inspect("stingPlayed", &R::stingPlayed_);
}

}  // namespace wr
