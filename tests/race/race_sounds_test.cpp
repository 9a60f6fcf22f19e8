// The race's music and end stings: the theme plays from the start, and the decided race fades it
// out for the sting of its result, once.
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "race/race_fixture.h"
#include "race/race_sounds.h"

namespace wr {
namespace {

TEST(RaceSounds, TheDecidedRaceFadesTheMusicOutForTheStingOfItsResultOnce) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    AudioMixer::global().stopAll();
    test::RaceFixture r;
    std::string text = test::raceSceneText();
    text.insert(text.rfind(']'), R"(, {"name": "RaceSounds",
      "components": [{"type": "RaceSounds", "musicSource": "RaceSounds/Music", "stingSource": "RaceSounds/Sting"}],
      "children": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "race_music", "loop": true, "playOnAwake": true}]},
                   {"name": "Sting", "components": [{"type": "AudioSource"}]}]})");
    r.fx.sceneFromText(text, "race_fixture.json");
    auto* race = r.scene().findComponent<RaceController>();
    auto* sounds = r.scene().findComponent<RaceSounds>();
    ASSERT_TRUE(race && sounds);
    r.fx.frames(2);
    EXPECT_TRUE(sounds->musicSource->isPlaying());
    EXPECT_FALSE(sounds->stingSource->isPlaying());
    EXPECT_FALSE(sounds->stingPlayed());

    race->raceCompleted = true;
    race->raceWon = won;
    const std::size_t before = AudioMixer::global().voiceCount();
    r.fx.frames(1);
    EXPECT_TRUE(sounds->stingPlayed());
    EXPECT_TRUE(sounds->stingSource->isPlaying());
    EXPECT_EQ(AudioMixer::global().voiceCount(), before + 1);
    r.fx.frames(60);  // a second of the fade's 1.5
    EXPECT_TRUE(sounds->musicSource->isPlaying());
    EXPECT_LT(sounds->musicSource->volume, 0.5f);
    r.fx.frames(60);
    EXPECT_FALSE(sounds->musicSource->isPlaying());
    EXPECT_EQ(AudioMixer::global().voiceCount(), 1u) << "one sting, not one a frame";
    AudioMixer::global().stopAll();
  }
}

}  // namespace
}  // namespace wr
