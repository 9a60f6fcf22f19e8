// The run modes' options: every number is the whole text, finite and in range, or the run is
// refused with a message naming the option and what was typed.
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "app/app_options.h"

namespace wr {
namespace {

struct Parsed {
  std::optional<AppOptions> options;
  std::string error;
};

Parsed parse(std::vector<std::string> args, bool windowMode = false) {
  args.insert(args.begin(), windowMode ? "worksite-rush" : "worksite-sim");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  Parsed p;
  p.options = parseAppOptions(int(argv.size()), argv.data(), windowMode, p.error);
  return p;
}

// Sets an environment variable for the life of the guard.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() { old_ ? (void)::setenv(name_, old_->c_str(), 1) : (void)::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppOptions, RefusesNumbersThatAreNotWholeFiniteAndInRangeNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    bool windowMode;
    const char* message;  // part of the error
  } cases[] = {
      // Runs that never ended, or passed the range checks as NaN.
      {{"--seconds", "inf"}, false, "--seconds must be a number from 0 to 10000000, got \"inf\""},
      {{"--seconds", "1e300"}, false, "--seconds must be a number"},
      {{"--seconds", "nan"}, false, "--seconds must be a number"},
      {{"--seconds", " 5"}, false, "got \" 5\""},
      {{"--seconds", "0x10"}, false, "--seconds"},
      {{"--fps", "nan"}, false, "--fps must be a number from 3 to 10000, got \"nan\""},
      {{"--fps", "2"}, false, "--fps must be a number from 3"},  // became 3 without a word
      {{"--fps", "inf"}, false, "--fps"},
      {{"--sample-every", "nan"}, false, "--sample-every must be a number"},
      {{"--sample-every", "inf"}, false, "--sample-every"},
      // Wrapped to scene 4, or read as an index by the scene's loader.
      {{"--start-scene", "4294967300"}, false, "--start-scene expects a scene name or build index, got \"4294967300\""},
      {{"--start-scene", " 4"}, false, "--start-scene expects"},
      {{"--start-scene", "+4"}, false, "--start-scene expects"},
      {{"--start-scene", ""}, false, "--start-scene expects"},
      // Casts of a double to the seed's unsigned type that were undefined.
      {{"--seed", "-1"}, false, "--seed must be a whole number from 0 to 18446744073709551615, got \"-1\""},
      {{"--seed", "1e30"}, false, "--seed must be a whole number"},
      {{"--seed", "2.5"}, false, "--seed must be a whole number"},
      // Values the store cannot hold: an int became 1215752191, a float became inf.
      {{"--set-pref", "CreditsTotal=int:99999999999"}, false,
       "--set-pref CreditsTotal: not a whole number from -2147483648 to 2147483647: 99999999999"},
      {{"--set-pref", "Level1=float:1e39"}, false, "--set-pref Level1: not a number within a float's range: 1e39"},
      {{"--set-pref", "Level1=float:nan"}, false, "--set-pref Level1: not a number"},
      {{"--set-pref", "Level1=float:inf"}, false, "--set-pref Level1: not a number"},
      // The window's frames: an undefined cast, or a silent 60.
      {{"--screenshot", "x.png", "--frames", "1e30"}, true, "--frames must be a whole number from 1 to 1000000, got \"1e30\""},
      {{"--screenshot", "x.png", "--frames", "-5"}, true, "--frames must be a whole number"},
      {{"--screenshot", "x.png", "--frames", "2.5"}, true, "--frames must be a whole number"},
      {{"--size", "800x600junk"}, true, "--size expects WxH, each from 64 to 16384, got 800x600junk"},
      {{"--size", "99999999999x600"}, true, "--size expects WxH"},
      {{"--dpi", "0"}, true, "--dpi must be a number from 20 to 2000, got \"0\""},
      {{"--dpi", "nan"}, true, "--dpi must be a number"},
      {{"--dpi", "400"}, false, "unknown option"},  // a window's, not the simulator's
      // A stopped clock would freeze the game with no way out.
      {{"--slow-motion", "0"}, true, "--slow-motion must be a number from 0.05 to 1, got \"0\""},
      {{"--slow-motion", "2"}, true, "--slow-motion must be a number"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args, c.windowMode);
    EXPECT_FALSE(p.options) << c.args[0] << " " << c.args.back();
    EXPECT_NE(p.error.find(c.message), std::string::npos) << c.args.back() << ": " << p.error;
  }
}

TEST(AppOptions, RefusesAnEmptyFileOrFolderNamingTheOption) {
  // "" stands for "not given" in the options: --data-dir '' was the player's own store.
  const struct {
    const char* option;
    bool windowMode;
    const char* what;
  } cases[] = {
      {"--data-dir", false, "a folder"}, {"--data-dir", true, "a folder"}, {"--assets", false, "a folder"},
      {"--input-script", false, "a file"}, {"--trace", false, "a file"},  {"--shots", true, "a folder"},
      {"--screenshot", true, "a file"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse({c.option, ""}, c.windowMode);
    EXPECT_FALSE(p.options) << c.option;
    EXPECT_EQ(p.error, std::string(c.option) + " needs " + c.what + ", got \"\"");
  }
}

TEST(AppOptions, TakesEveryValueInRangeAsTyped) {
  const Parsed p = parse({"--seconds", "1e7", "--fps", "3", "--sample-every", "0.05", "--seed", "18446744073709551615",
                          "--start-scene", "4", "--set-pref", "CreditsTotal=int:-2147483648", "--set-pref",
                          "Level1=float:3.4e38"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->seconds, 1e7);
  EXPECT_EQ(p.options->fps, 3);
  EXPECT_EQ(p.options->sampleEvery, 0.05);
  EXPECT_EQ(p.options->seed, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(p.options->startScene, "4");
  ASSERT_EQ(p.options->prefs.size(), 2u);
  EXPECT_EQ(p.options->prefs[0].value, "-2147483648");
  EXPECT_EQ(parse({"--start-scene", "Race", "--seconds", "0"}).options->startScene, "Race");
  const Parsed w = parse({"--screenshot", "x.png", "--frames", "1", "--size", "64x16384", "--dpi", "401.5",
                          "--slow-motion", "0.1"},
                         true);
  ASSERT_TRUE(w.options) << w.error;
  EXPECT_EQ(w.options->dpi, 401.5);
  EXPECT_EQ(w.options->slowMotion, 0.1);
  EXPECT_EQ(w.options->frames, 1);
  EXPECT_EQ(w.options->width, 64);
  EXPECT_EQ(w.options->height, 16384);
}

TEST(AppOptions, SetPrefWritesTheGameKeysOnlyAsTheKindTheGameReadsThem) {
  struct Case {
    const char* setting;
    bool taken;
  } cases[] = {
      // A text or a float under an integer key read as its default, and the next race wrote over it.
      {"CreditsTotal=text:999999", false},
      {"CreditsTotal=float:1", false},
      {"Level1=int:60", false},
      {"GoogleAdsID=int:5", false},
      {"OwnedCarNumber3=text:1", false},
      {"CreditsTotal=int:999999", true},
      {"Level2=float:61.5", true},
      {"OwnedCarNumber12=int:1", true},
      {"FacebookInterstitial2=text:00000", true},
      // Keys the game does not use stay free.
      {"OwnedCarNumberX=text:x", true},
      {"creditstotal=text:x", true},
      {"SomeToolsKey=float:2", true},
  };
  for (const Case& c : cases) {
    const Parsed p = parse({"--set-pref", c.setting});
    EXPECT_EQ(p.options.has_value(), c.taken) << c.setting << ": " << p.error;
    if (!c.taken) {
      EXPECT_NE(p.error.find("the game keeps it as"), std::string::npos) << p.error;
    }
  }
}

TEST(AppOptions, RefusesAdNetworkSettingsThatAreNotNumbersInRange) {
  struct Case {
    const char* name;
    const char* value;
    bool accepted;
  } cases[] = {
      {"WR_AD_LATENCY", "inf", false},    // showed the advert at once
      {"WR_AD_LATENCY", "abc", false},    // became the default without a word
      {"WR_AD_LATENCY", "-1", false},     // became 0
      {"WR_AD_LATENCY", "1e300", false},  // an advert that never answers
      {"WR_AD_LATENCY", "0.25", true},
      {"WR_AD_FILL_RATE", "abc", false},
      {"WR_AD_FILL_RATE", "nan", false},
      {"WR_AD_FILL_RATE", "2", false},  // became 1
      {"WR_AD_FILL_RATE", "0", true},
      {"WR_ADMOB_FILL_RATE", "0.5x", false},
      {"WR_AUDIENCE_FILL_RATE", "-0.1", false},
      {"WR_AUDIENCE_FILL_RATE", "1", true},
  };
  for (const Case& c : cases) {
    ScopedEnv env(c.name, c.value);
    const Parsed p = parse({"--seconds", "1"});
    EXPECT_EQ(bool(p.options), c.accepted) << c.name << "=" << c.value;
    if (!c.accepted) {
      EXPECT_NE(p.error.find(c.name), std::string::npos) << p.error;
      EXPECT_NE(p.error.find(std::string("got \"") + c.value + "\""), std::string::npos) << p.error;
    }
  }
}

// The autopilot's skill and starting second, for both run modes; they mean nothing without it.
TEST(AppOptions, AutopilotSkillAndStartingSecond) {
  for (const bool windowMode : {false, true}) {
    SCOPED_TRACE(windowMode ? "window" : "simulator");
    const Parsed plain = parse({"--autopilot"}, windowMode);
    ASSERT_TRUE(plain.options) << plain.error;
    EXPECT_EQ(plain.options->autopilotSettings.skill, AutopilotSettings::Skill::Expert);
    EXPECT_FALSE(plain.options->autopilotSettings.handOver);
    const Parsed p = parse({"--autopilot", "--autopilot-skill", "novice", "--autopilot-from", "45"}, windowMode);
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->autopilotSettings.skill, AutopilotSettings::Skill::Novice);
    EXPECT_EQ(p.options->autopilotSettings.from, 45);
    EXPECT_TRUE(p.options->autopilotSettings.handOver);
    const Parsed atStart = parse({"--autopilot", "--autopilot-from", "0"}, windowMode);
    ASSERT_TRUE(atStart.options) << atStart.error;
    EXPECT_TRUE(atStart.options->autopilotSettings.handOver);
  }
  const struct {
    std::vector<std::string> args;
    const char* error;
  } refused[] = {
      {{"--autopilot", "--autopilot-skill", "Novice"}, "--autopilot-skill expects novice or expert, got \"Novice\""},
      {{"--autopilot", "--autopilot-skill"}, "--autopilot-skill"},
      {{"--autopilot", "--autopilot-from", "-1"}, "--autopilot-from must be a number"},
      {{"--autopilot", "--autopilot-from", "45s"}, "--autopilot-from must be a number"},
      {{"--autopilot-skill", "novice"}, "--autopilot-skill and --autopilot-from need --autopilot"},
      {{"--autopilot-from", "45"}, "--autopilot-skill and --autopilot-from need --autopilot"},
  };
  for (const auto& c : refused) {
    const Parsed p = parse(c.args);
    EXPECT_FALSE(p.options) << c.args.back();
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
  }
}

}  // namespace
}  // namespace wr
