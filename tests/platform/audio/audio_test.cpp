// The mixer checked on the samples it produces, and audio sources under the game's global audio
// pause and fading. The sound files themselves: sound_files_test.cpp.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sdl_audio_output.h"
#include "platform/platform_components.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// Mixes `frames` stereo frames and returns the left channel (both channels carry the same mono).
std::vector<float> mixLeft(AudioMixer& m, int frames, int rate) {
  std::vector<float> stereo(2 * frames, 99.0f);
  m.mix(stereo.data(), frames, rate);
  std::vector<float> left(frames);
  for (int i = 0; i < frames; ++i) {
    EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
    left[i] = stereo[2 * i];
  }
  return left;
}

const AudioClip kRamp("ramp", {0.0f, 0.2f, 0.4f, 0.6f}, 100);
const AudioClip kLoud("loud", std::vector<float>(50, 0.8f), 100);

TEST(AudioMixing, VolumeAndPitchResampleTheClipLinearly) {
  AudioMixer m;
  m.start(&kRamp, 0.5f, 1, false);
  // Same rate: the samples as they are, halved.
  auto out = mixLeft(m, 6, 100);
  const float expected[] = {0, 0.1f, 0.2f, 0.3f, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  EXPECT_EQ(m.voiceCount(), 0u);  // a finished one-shot is gone

  // An output twice the clip's rate reads halfway points between samples; the last sample
  // fades into silence after the end instead of wrapping to the start.
  AudioMixer::VoiceId v = m.start(&kRamp, 1, 1, false);
  out = mixLeft(m, 8, 200);
  const float upsampled[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], upsampled[i], 1e-6f) << i;
  EXPECT_FALSE(m.playing(v));

  // Pitch 2 skips every other sample.
  m.start(&kRamp, 1, 2, false);
  out = mixLeft(m, 3, 100);
  EXPECT_NEAR(out[0], 0, 1e-6f);
  EXPECT_NEAR(out[1], 0.4f, 1e-6f);
  EXPECT_NEAR(out[2], 0, 1e-6f);
}

TEST(AudioMixing, ALoopWrapsAcrossItsEndUntilStopped) {
  AudioMixer m;
  AudioMixer::VoiceId v = m.start(&kRamp, 1, 1, true);
  auto out = mixLeft(m, 10, 100);
  const float expected[] = {0, 0.2f, 0.4f, 0.6f, 0, 0.2f, 0.4f, 0.6f, 0, 0.2f};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  // At twice the rate, the point between the last sample and the first blends them.
  out = mixLeft(m, 4, 200);  // positions 2, 2.5, 3, 3.5
  EXPECT_NEAR(out[3], 0.3f, 1e-6f);
  EXPECT_TRUE(m.playing(v));
  m.stop(v);
  EXPECT_FALSE(m.playing(v));
  out = mixLeft(m, 4, 100);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0; }));
}

TEST(AudioMixing, VoicesAddUpAndTheSumIsClampedToFullScale) {
  AudioMixer m;
  m.start(&kLoud, 1, 1, false);
  m.start(&kLoud, 0.5f, 1, false);
  auto out = mixLeft(m, 2, 100);
  EXPECT_FLOAT_EQ(out[0], 1.0f);  // 0.8 + 0.4 clipped
  AudioMixer quiet;
  quiet.start(&kLoud, 0.25f, 1, false);
  quiet.start(&kLoud, 0.5f, 1, false);
  EXPECT_NEAR(mixLeft(quiet, 1, 100)[0], 0.6f, 1e-6f);
}

TEST(AudioMixing, APauseIsSilentAndKeepsEveryVoiceWhereItWas) {
  AudioMixer m;
  AudioMixer::VoiceId a = m.start(&kRamp, 1, 1, false);
  mixLeft(m, 2, 100);  // played 0, 0.2
  m.setPaused(true);
  auto out = mixLeft(m, 5, 100);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0; }));
  EXPECT_TRUE(m.playing(a));
  m.setPaused(false);
  out = mixLeft(m, 2, 100);
  EXPECT_NEAR(out[0], 0.4f, 1e-6f);  // goes on from where it stopped
  EXPECT_NEAR(out[1], 0.6f, 1e-6f);

  // One voice held while another plays on.
  AudioMixer::VoiceId held = m.start(&kRamp, 1, 1, true);
  m.start(&kLoud, 0.5f, 1, false);
  m.setVoicePaused(held, true);
  EXPECT_NEAR(mixLeft(m, 1, 100)[0], 0.4f, 1e-6f);
  m.setVoicePaused(held, false);
  EXPECT_NEAR(mixLeft(m, 2, 100)[1], 0.4f + 0.2f, 1e-6f);
}

TEST(AudioMixing, BadRequestsStartNothingAndTheVoiceListStaysBounded) {
  AudioMixer m;
  const AudioClip empty("empty", {}, 100);
  EXPECT_EQ(m.start(nullptr, 1, 1, false), 0u);
  EXPECT_EQ(m.start(&empty, 1, 1, true), 0u);
  AudioMixer::VoiceId v = m.start(&kRamp, -3, NAN, true);  // counts as silent and still
  const auto still = mixLeft(m, 3, 100);
  EXPECT_TRUE(std::all_of(still.begin(), still.end(), [](float s) { return s == 0; }));
  mixLeft(m, 3, 0);  // no rate: silence, no division by zero
  m.stop(v);
  // With nothing draining them (no device), one-shots are capped; looping voices survive.
  AudioMixer::VoiceId loop = m.start(&kLoud, 1, 1, true);
  for (int i = 0; i < 500; ++i) m.start(&kRamp, 1, 1, false);
  EXPECT_EQ(m.voiceCount(), AudioMixer::kMaxVoices);
  EXPECT_TRUE(m.playing(loop));
}

class AudioSources : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAudioComponents();
    AudioMixer::global().stopAll();
    AudioMixer::global().setPaused(false);
  }
  void TearDown() override { AudioMixer::global().stopAll(); }
  float loudness() {
    auto out = mixLeft(AudioMixer::global(), 256, 44100);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    return peak;
  }
  test::EngineFixture fx;
};

TEST_F(AudioSources, ClipsAreNamedInTheSceneAndAnUnknownNameFailsTheLoad) {
  Scene& scene = fx.sceneFromText(R"({"name": "A", "objects": [
    {"name": "Siren", "components": [{"type": "AudioSource", "clip": "siren", "loop": true, "playOnAwake": true, "volume": 0.2}]},
    {"name": "Voice", "components": [{"type": "AudioSource", "clip": "delivery_chime"}]}]})");
  fx.frames(1);
  EXPECT_TRUE(scene.find("Siren")->getComponent<AudioSource>()->isPlaying());
  EXPECT_FALSE(scene.find("Voice")->getComponent<AudioSource>()->isPlaying());
  EXPECT_EQ(scene.find("Voice")->getComponent<AudioSource>()->clip, AudioClip::named("delivery_chime"));
  EXPECT_GT(loudness(), 0.01f);
  EXPECT_LE(loudness(), 0.2f + 1e-4f);
  // A scene that only names a sound does not read its file (a run that plays nothing never does).
  const bool readBefore = AudioClip::named("town_ambience")->loaded();
  fx.sceneFromText(R"({"name": "C", "objects": [
    {"name": "Street", "components": [{"type": "AudioSource", "clip": "town_ambience", "loop": true}]}]})");
  fx.frames(1);
  EXPECT_EQ(AudioClip::named("town_ambience")->loaded(), readBefore);

  const std::string error = fx.loadError(R"({"name": "B", "objects": [{"name": "X", "components": [{"type": "AudioSource", "clip": "trumpet"}]}]})");
  EXPECT_NE(error.find("trumpet"), std::string::npos) << error;
  EXPECT_NE(fx.loadError(R"({"name": "B", "objects": [{"name": "X", "components": [{"type": "AudioSource", "clip": 3}]}]})"), "");
}

TEST_F(AudioSources, TheGlobalPauseSilencesSourcesAndTheyGoOnAfterIt) {
  Scene& scene = fx.emptyScene();
  auto& engineSound = scene.createObject("Engine").addComponent<AudioSource>();
  engineSound.clip = AudioClip::named("engine_idle");
  engineSound.loop = true;
  engineSound.play();
  fx.frames(1);
  EXPECT_GT(loudness(), 0.05f);

  fx.engine().setAudioPaused(true);
  fx.frames(1);
  EXPECT_EQ(loudness(), 0.0f);
  EXPECT_TRUE(engineSound.isPlaying());
  // A one-shot asked for during the pause is dropped, not saved up for later.
  engineSound.playOneShot(AudioClip::named("countdown_beep"));
  // A loop started during the pause waits silently.
  auto& siren = scene.createObject("Siren").addComponent<AudioSource>();
  siren.clip = AudioClip::named("siren");
  siren.loop = true;
  siren.play();
  EXPECT_EQ(loudness(), 0.0f);
  EXPECT_EQ(AudioMixer::global().voiceCount(), 2u);

  fx.engine().setAudioPaused(false);
  fx.frames(1);
  EXPECT_GT(loudness(), 0.05f);
  EXPECT_TRUE(siren.isPlaying());
}

TEST_F(AudioSources, VolumeFollowsTheFieldAndDisablingOrDestroyingStopsTheVoices) {
  Scene& scene = fx.emptyScene();
  SceneObject& obj = scene.createObject("Beeper");
  auto& src = obj.addComponent<AudioSource>();
  src.clip = AudioClip::named("siren");
  src.loop = true;
  src.play();
  src.playOneShot(AudioClip::named("start"), 0.5f);
  fx.frames(1);
  EXPECT_GT(loudness(), 0.05f);
  src.volume = 0;  // written directly, as the siren switch does
  fx.frames(1);
  EXPECT_EQ(loudness(), 0.0f);
  src.volume = 1;
  fx.frames(1);
  EXPECT_GT(loudness(), 0.05f);

  obj.setActive(false);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(AudioMixer::global().voiceCount(), 0u);

  obj.setActive(true);
  src.play();
  EXPECT_EQ(AudioMixer::global().voiceCount(), 1u);
  fx.emptyScene("Next");  // the old scene and its sources go
  EXPECT_EQ(AudioMixer::global().voiceCount(), 0u);
}

TEST_F(AudioSources, AFadeStartsTheLoopRampsInRealTimeAndStopsTheVoiceAtZero) {
  Scene& scene = fx.emptyScene();
  auto& motor = scene.createObject("Motor").addComponent<AudioSource>();
  motor.clip = &kLoud;
  motor.loop = true;
  fx.frames(1);
  fx.engine().setTimeScale(0);  // paused game: the fade still runs, on real time
  motor.fadeTo(0.8f, 0.5f);
  EXPECT_TRUE(motor.isPlaying());
  EXPECT_EQ(motor.volume, 0.0f);
  fx.frames(15, 1.0 / 60);  // a quarter second
  EXPECT_NEAR(motor.volume, 0.4f, 0.03f);
  motor.fadeTo(0.8f, 0.5f);  // asked again every frame on the way: the same ramp
  fx.frames(30, 1.0 / 60);
  EXPECT_FLOAT_EQ(motor.volume, 0.8f);

  motor.fadeTo(0, 0.2f);
  fx.frames(6, 1.0 / 60);
  EXPECT_TRUE(motor.isPlaying());
  EXPECT_GT(motor.volume, 0.0f);
  fx.frames(12, 1.0 / 60);
  EXPECT_EQ(motor.volume, 0.0f);
  EXPECT_FALSE(motor.isPlaying());
  EXPECT_EQ(AudioMixer::global().voiceCount(), 0u);
  motor.fadeTo(0, 0.2f);  // already silent: nothing starts
  EXPECT_FALSE(motor.isPlaying());
}

TEST(SdlAudio, WithoutASoundDeviceOpeningFailsOrRunsButNeverHangs) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioMixer m;
  SdlAudioOutput out(m);
  const bool opened = out.open();
  if (opened) {
    EXPECT_GT(out.sampleRate(), 0);
    out.setPaused(true);
  } else {
    EXPECT_FALSE(out.error().empty());
  }
  out.close();
  EXPECT_FALSE(out.isOpen());
  out.close();  // twice is harmless

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudioOutput missing(m);
  EXPECT_FALSE(missing.open());
  EXPECT_FALSE(missing.error().empty());
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace wr
