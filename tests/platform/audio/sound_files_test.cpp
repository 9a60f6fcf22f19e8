// The game's sound files as the mixer gets them: every clip decodes from assets/sounds/, its
// length, peak and loudness sit in the bands of its kind, loops join without a jump, and the
// mixer sounds each one; a missing or broken file is a log line and silence.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_file.h"
#include "platform/platform_components.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The power of the louder 50 ms windows (within 20 dB of the loudest), in dB of full scale: the
// measure the sound tool normalises to.
double loudnessDb(const std::vector<float>& s, int rate) {
  const std::size_t w = std::size_t(rate) / 20;
  std::vector<double> powers;
  // A sound shorter than a window is one window, as the tool has it.
  for (std::size_t i = 0; i == 0 || i + w <= s.size(); i += w) {
    double p = 0;
    for (std::size_t k = i; k < std::min(i + w, s.size()); ++k) p += double(s[k]) * s[k];
    powers.push_back(p / double(w));
  }
  if (powers.empty()) return -200;
  const double top = *std::max_element(powers.begin(), powers.end());
  double sum = 0;
  int kept = 0;
  for (double p : powers)
    if (p >= top * 0.01) sum += p, ++kept;
  return sum > 0 ? 10 * std::log10(sum / kept) : -200;
}

struct Band {
  double shortest, longest;  // seconds
  double quietest, loudest;  // dB of full scale, as loudnessDb measures
};
// The tool aims music at -21 dB and effects and stings at -18; a sound held down by its peak
// limit may come out quieter, never louder.
const Band kMusic{30, 60, -26, -19};
const Band kLoop{0.9, 10, -24, -16};
const Band kOneShot{0.03, 8, -26, -16};

nlohmann::json manifest() {
  return nlohmann::json::parse(readBytes(fs::path(WR_DEFAULT_ASSET_DIR) / "sounds" / "sounds.json"));
}

TEST(GameSounds, TheClipNamesAreTheSoundToolsFilesAndEachIsOneThere) {
  std::set<std::string> files;
  const nlohmann::json sounds = manifest()["sounds"];
  for (const auto& r : sounds) files.insert(r["file"].get<std::string>());
  std::set<std::string> named;
  for (const std::string& n : AudioClip::names()) {
    named.insert(n + ".ogg");
    EXPECT_TRUE(fs::is_regular_file(fs::path(WR_DEFAULT_ASSET_DIR) / "sounds" / (n + ".ogg"))) << n;
    EXPECT_EQ(AudioClip::named(n)->name(), n);
  }
  EXPECT_EQ(named, files);
  EXPECT_EQ(AudioClip::named("trumpet"), nullptr);
}

TEST(GameSounds, EveryFileDecodesWithinItsBandsLoopsWithoutAJumpAndTheMixerSoundsIt) {
  const nlohmann::json sounds = manifest()["sounds"];
  ASSERT_EQ(sounds.size(), AudioClip::names().size());
  for (const auto& r : sounds) {
    const std::string file = r["file"];
    const std::string name = file.substr(0, file.size() - 4);
    SCOPED_TRACE(name);
    const AudioClip* clip = AudioClip::named(name);
    ASSERT_NE(clip, nullptr);
    const std::vector<float>& s = clip->samples();
    ASSERT_EQ(clip->problem(), "");
    EXPECT_EQ(clip->sampleRate(), 44100);
    const bool music = r["kind"] == "music", loop = r["loop"];
    const Band band = music ? kMusic : loop ? kLoop : kOneShot;
    EXPECT_GE(clip->seconds(), band.shortest);
    EXPECT_LE(clip->seconds(), band.longest);
    EXPECT_NEAR(clip->seconds(), r["seconds"].get<double>(), 0.01);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 0.99f) << "clips";
    const double loudness = loudnessDb(s, clip->sampleRate());
    EXPECT_GE(loudness, band.quietest);
    EXPECT_LE(loudness, band.loudest);
    if (loop) {
      // The step from the last sample back to the first is one the clip takes inside itself (a
      // drum may strike right on the loop point, so the largest step is the bound).
      float largest = 0;
      for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
      EXPECT_LE(std::abs(s.front() - s.back()), largest);
    }
    // Played by the mixer at a device's rate: a tenth of a second is heard, not silence.
    AudioMixer mixer;
    ASSERT_NE(mixer.start(clip, 1, 1, loop), 0u);
    std::vector<float> out(2 * 4800);
    mixer.mix(out.data(), 4800, 48000);
    double power = 0;
    for (float v : out) power += double(v) * v;
    EXPECT_GT(std::sqrt(power / double(out.size())), 0.005);
  }
}

class BrokenSoundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("wr-sounds-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    good = readBytes(fs::path(WR_DEFAULT_ASSET_DIR) / "sounds" / "horn.ogg");
    ASSERT_GT(good.size(), 200u);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / "sounds" / name, std::ios::binary) << bytes;
  }
  fs::path dir;
  std::string good;
};

TEST_F(BrokenSoundFiles, GiveASilentClipThatSaysWhyAndNeverACrash) {
  // Bytes changed all through the audio: the decoder would be asked for absurd memory by them.
  std::string flipped = good;
  for (std::size_t i = 120; i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0x5A);
  const std::string headersOnly = good.substr(0, good.find("OggS", 4));
  struct Case {
    const char* file;
    std::string bytes;
    bool written;
    const char* says;
  } cases[] = {
      {"missing.ogg", "", false, "cannot open file"},
      {"empty.ogg", "", true, "an empty file"},
      {"text.ogg", "this is not a sound", true, "not an Ogg Vorbis stream"},
      {"cut.ogg", good.substr(0, good.size() / 2), true, "damaged: cut short inside page"},
      {"trailing.ogg", good + "xx", true, "damaged: no page"},
      {"flipped.ogg", flipped, true, "damaged: the checksum of page 2 does not match"},
      {"headers.ogg", headersOnly, true, "not an Ogg Vorbis stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.written) write(c.file, c.bytes);
    const AudioClip clip("broken", dir, std::string("sounds/") + c.file);
    EXPECT_TRUE(clip.samples().empty());
    EXPECT_EQ(clip.sampleRate(), 0);
    EXPECT_NE(clip.problem().find(c.says), std::string::npos) << clip.problem();
    EXPECT_EQ(clip.problem().rfind(std::string("sounds/") + c.file, 0), 0u) << clip.problem();
    AudioMixer mixer;
    EXPECT_EQ(mixer.start(&clip, 1, 1, true), 0u);
  }
}

TEST_F(BrokenSoundFiles, ASourcePlayingOneIsSilentAndTheLogSaysSoOnce) {
  registerAudioComponents();
  test::EngineFixture fx;
  std::vector<std::string> lines;
  fx.engine().log().addSink([&](const LogLine& l) {
    if (l.tag == "Audio") lines.push_back(l.text);
  });
  const AudioClip missing("lost_horn", dir, "sounds/lost_horn.ogg");
  Scene& scene = fx.emptyScene();
  auto& source = scene.createObject("Horn").addComponent<AudioSource>();
  source.clip = &missing;
  fx.frames(1);
  source.play();
  source.play();
  source.playOneShot(&missing);
  fx.frames(2);
  EXPECT_FALSE(source.isPlaying());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("lost_horn"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("sounds/lost_horn.ogg"), std::string::npos) << lines[0];
  AudioMixer::global().stopAll();
}

TEST(SoundFileDecoding, AFailedDecodeLeavesNothingOfTheSoundDecodedBefore) {
  SoundFile out;
  std::string error;
  const std::string good = readBytes(fs::path(WR_DEFAULT_ASSET_DIR) / "sounds" / "ui_click.ogg");
  ASSERT_TRUE(SoundFile::decode(good, out, error)) << error;
  EXPECT_EQ(out.sampleRate, 44100);
  EXPECT_GT(out.samples.size(), 1000u);
  EXPECT_FALSE(SoundFile::decode(good.substr(0, 200), out, error));
  EXPECT_TRUE(out.samples.empty());
  EXPECT_EQ(out.sampleRate, 0);
}

// The audio device mixes on a thread of its own while the game starts and stops voices: a clip
// read from its file when first played is read once, and the mixer only ever sees it whole.
TEST(AudioAcrossThreads, VoicesOfFileClipsStartedWhileTheDeviceMixesAreReadOnceAndMixedWhole) {
  const fs::path dir = fs::temp_directory_path() / ("wr-sounds-threads-" + std::to_string(::getpid()));
  fs::create_directories(dir / "sounds");
  const std::vector<std::string> names = {"ui_click", "horn", "impact", "countdown_beep"};
  for (const std::string& n : names)
    fs::copy_file(fs::path(WR_DEFAULT_ASSET_DIR) / "sounds" / (n + ".ogg"), dir / "sounds" / (n + ".ogg"));
  std::vector<std::unique_ptr<AudioClip>> clips;
  for (const std::string& n : names) clips.push_back(std::make_unique<AudioClip>(n, dir, "sounds/" + n + ".ogg"));
  AudioMixer mixer;
  std::atomic<bool> done = false;
  std::atomic<long> mixed = 0;
  std::thread device([&] {
    std::vector<float> out(2 * 256);
    while (!done) {
      mixer.mix(out.data(), 256, 48000);
      for (float v : out) EXPECT_TRUE(std::isfinite(v) && std::abs(v) <= 1);
      ++mixed;
    }
  });
  for (int round = 0; round < 200; ++round) {
    const AudioClip* clip = clips[round % clips.size()].get();
    const AudioMixer::VoiceId id = mixer.start(clip, 0.5f, 1 + 0.01f * float(round % 7), round % 3 == 0);
    EXPECT_NE(id, 0u);
    if (round % 5 == 0) mixer.stop(id);
    mixer.setPitch(id, 1.5f);
  }
  while (mixed < 50) std::this_thread::yield();
  done = true;
  device.join();
  for (const auto& c : clips) {
    EXPECT_TRUE(c->loaded());
    EXPECT_EQ(c->problem(), "");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wr
