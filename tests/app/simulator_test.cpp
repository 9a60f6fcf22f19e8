// worksite-sim as a user runs it: options, input scripts, and the trace it writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/input_script.h"
#include "platform/data_dir_lock.h"
#include "platform/preference_store.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// Starts the worksite-sim executable as a child process and judges it by its exit code, what it
// prints, and the trace and preference store it leaves on disk. The fixture gives a test its own
// data folder, base() turns that folder into options, and runSim() waits for the program to end,
// so its files can be read as soon as it returns. The InputScript tests leave the executable out:
// they call the parser and apply() in this process. The last test holds the data folder's lock
// here while a child tries to use the same folder.
struct SimRun {
  int exitCode;
  std::string output;
};

// `environment`: assignments put before the command ("HOME=/x TMPDIR=/y").
SimRun runSim(const std::string& args, const std::string& environment = "") {
  const std::string out = std::filesystem::temp_directory_path() / ("wr-sim-out-" + std::to_string(::getpid()));
  const std::string cmd = environment + " " + std::string(WR_SIM_EXECUTABLE) + " " + args + " >" + out + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(out);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Each line is parsed on its own, and one that is not valid JSON throws. A file that cannot be
// opened gives an empty vector and no error, so lines[0] and back() need a trace that was really
// written.
std::vector<nlohmann::json> readTrace(const std::string& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class Simulator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share the name and rely on TearDown to clear it.
    dir = std::filesystem::temp_directory_path() / ("wr-sim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // WR_TEST_DATA_DIR is joined to its neighbours by the compiler, so it must be a string literal.
  std::string base() const { return "--assets " WR_TEST_DATA_DIR "/sim --data-dir " + dir.string(); }
  std::filesystem::path dir;
};

TEST_F(Simulator, SixtySimulatedSecondsWriteATraceOfSceneLogAndSamples) {
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string script = (dir / "input.txt").string();
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before the program starts.
  std::ofstream(script) << "# hold the accelerator, then tap a control that is not there\n"
                           "0.5 axis Vertical 1\n"
                           "2 tap NoSuchButton\n";
  SimRun r = runSim(base() + " --seconds 60 --fps 50 --trace " + trace + " --sample-every 0.5 --input-script " + script);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("3000 frames"), std::string::npos) << r.output;
  auto lines = readTrace(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["kind"], "scene");
  EXPECT_EQ(lines[0]["name"], "Sample");
  EXPECT_EQ(lines[0]["index"], 0);
  int samples = 0;
  bool warned = false;
  for (auto& l : lines) {
    // This check comes first because operator[] on a non-const JSON object adds a missing key as
    // null instead of failing.
    for (const char* key : {"t_real", "t_game", "frame", "kind"}) ASSERT_TRUE(l.contains(key)) << l.dump();
    if (l["kind"] == "sample") {
      ++samples;
      EXPECT_EQ(l["values"]["Time.timeScale"], 1.0);
    }
    if (l["kind"] == "log" && l["text"].get<std::string>().find("NoSuchButton") != std::string::npos) warned = true;
  }
  // 60 s at one sample every 0.5 s makes 120, and the one at time 0 makes 121.
  EXPECT_NEAR(samples, 121, 1);
  EXPECT_TRUE(warned) << "a scripted press of a missing control is logged";
  EXPECT_NEAR(lines.back()["t_real"].get<double>(), 60.0, 0.5);
}

TEST_F(Simulator, StopWhenDecidedEndsTheRaceRunAtItsEndPanelAndAPlainRunGoesOn) {
  // Level 1 with its traffic and the autopilot; the race is decided well within 400 s.
  const std::string race = "--data-dir " + dir.string() +
                           " --start-scene Race --set-pref LevelChosen=int:1 --autopilot --seconds 400"
                           " --sample RaceController.raceCompleted,OnScreenDisplay.result --sample-every 0.01 --trace ";
  const std::string stopped = (dir / "stopped.jsonl").string();
  SimRun r = runSim(race + stopped + " --stop-when-decided");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  auto lines = readTrace(stopped);
  ASSERT_FALSE(lines.empty());
  const double end = lines.back()["t_real"].get<double>();
  // A run that ignored the option would go on to about 400 s.
  EXPECT_LT(end, 399.0) << r.output;
  // The last frame is the first one with the race decided and the end panel saying so.
  std::vector<const nlohmann::json*> samples;
  // The pointers refer into lines, which must not grow or shrink while they are in use.
  for (const auto& l : lines)
    if (l["kind"] == "sample") samples.push_back(&l);
  ASSERT_GE(samples.size(), 2u);
  EXPECT_EQ((*samples.back())["values"]["RaceController.raceCompleted"], true);
  EXPECT_NE((*samples.back())["values"]["OnScreenDisplay.result"], "");
  // Either condition may already hold one sample earlier, but not both, or the run went on too
  // long.
  const auto& before = (*samples[samples.size() - 2])["values"];
  EXPECT_FALSE(before["RaceController.raceCompleted"] == true && before["OnScreenDisplay.result"] != "");
  // A new store reads the file after the program has ended, so the credits must have reached the
  // disk.
  EXPECT_GT(PreferenceStore(PreferenceStore::fileIn(dir), nullptr).getInt("CreditsTotal"), 0) << "the results are stored";

  // Without the option the same run goes on to the seconds asked for; here a short one that
  // ends before the race is decided.
  std::filesystem::remove_all(dir);
  // Starting from an empty folder keeps the preferences and results of the first run out of the
  // second.
  std::filesystem::create_directories(dir);
  const std::string plain = (dir / "plain.jsonl").string();
  // The option is given here too: with nothing decided within 3 s, it must not cut the run short.
  r = runSim("--data-dir " + dir.string() + " --start-scene Race --set-pref LevelChosen=int:1 --seconds 3 --stop-when-decided --trace " + plain);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NEAR(readTrace(plain).back()["t_real"].get<double>(), 3.0, 0.05) << r.output;
}

TEST_F(Simulator, BadOptionsAreErrorsAtStart) {
  const std::string trace = (dir / "t.jsonl").string();
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"--sample Nothing.field --trace " + trace, "unknown component type \"Nothing\""},
      {"--sample nodot --trace " + trace, "expected Type.field"},
      {"--set-pref LevelChosen=int:x", "not a whole number"},
      {"--set-pref LevelChosen=number:1", "type must be int, float or text"},
      {"--start-scene Nowhere", "no scene \"Nowhere\""},
      {"--start-scene 7", "no scene \"7\""},
      {"--frobnicate", "unknown option --frobnicate"},
  };
  // A non-zero exit code could also come from a crash, so the message has to match as well. One
  // second keeps the run short if a bad option is accepted after all.
  for (const Case& c : cases) {
    SimRun r = runSim(base() + " --seconds 1 " + c.args);
    EXPECT_NE(r.exitCode, 0) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << " printed: " << r.output;
  }
}

// The version comes from the build: a packager's `worksite-sim --version` and the project's agree.
TEST_F(Simulator, VersionIsTheBuildsAndEndsTheRunBeforeAnyScene) {
  SimRun r = runSim(base() + " --version --seconds 1");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "worksite-sim " WR_VERSION "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "preferences.sqlite"));
  // An option it cannot parse before --version is still an error.
  r = runSim(base() + " --frobnicate --version");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("unknown option --frobnicate"), std::string::npos) << r.output;
}

// One preference of each type passes through the command line and the file on disk, and is read
// back here by the getter of that type.
TEST_F(Simulator, PreferencesGivenOnTheCommandLineAreInTheStoreBeforeTheFirstScene) {
  SimRun r = runSim(base() + " --seconds 0.1 --start-scene Other --set-pref LevelChosen=int:3 --set-pref Level1=float:42.5"
                          " --set-pref GoogleAdsID=text:abc");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  PreferenceStore store(PreferenceStore::fileIn(dir), nullptr);
  EXPECT_EQ(store.getInt("LevelChosen"), 3);
  EXPECT_FLOAT_EQ(store.getFloat("Level1"), 42.5f);
  EXPECT_EQ(store.getString("GoogleAdsID"), "abc");
}

TEST_F(Simulator, ATraceThatCannotBeWrittenFailsTheRun) {
  // /dev/full takes the file open and refuses every write: the run said it succeeded.
  SimRun r = runSim(base() + " --seconds 600 --trace /dev/full --sample-every 0.01");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot write trace file /dev/full: No space left on device"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("600.00 real s"), std::string::npos) << "the run stops when its trace is lost: " << r.output;
  // What a short run leaves in the buffer is only written at the end, and fails there.
  r = runSim(base() + " --seconds 0.1 --trace /dev/full");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot write trace file /dev/full"), std::string::npos) << r.output;
}

TEST_F(Simulator, WithoutADataFolderARunPlaysOnAFreshFolderOfItsOwnAndRemovesIt) {
  namespace fs = std::filesystem;
  // The player's store, where HOME and XDG_DATA_HOME say, holds real progress.
  const fs::path home = dir / "home", xdg = dir / "xdg", tmp = dir / "tmp";
  fs::create_directories(tmp);
  const fs::path players = PreferenceStore::fileIn(xdg / "worksite-rush");
  fs::create_directories(players.parent_path());
  { PreferenceStore(players, nullptr).setInt("CreditsTotal", 123456); }
  const auto bytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string before = bytes(players);
  const std::string env = "HOME=" + home.string() + " TMPDIR=" + tmp.string();
  for (const std::string& xdgSetting : {"XDG_DATA_HOME=" + xdg.string(), std::string("XDG_DATA_HOME=")}) {
    SimRun r =
        runSim("--assets " WR_TEST_DATA_DIR "/sim --seconds 1 --set-pref CreditsTotal=int:7", env + " " + xdgSetting);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(bytes(players), before) << "the player's store is not touched";
    EXPECT_FALSE(fs::exists(home / ".local")) << "nor the default one under HOME";
    EXPECT_TRUE(fs::is_empty(tmp)) << "the run's own folder goes with it";
  }

  // Stopped from outside (Ctrl-C, kill) a run still removes its folder and says how it ended.
  const std::string cmd = env + " exec " WR_SIM_EXECUTABLE " --assets " WR_TEST_DATA_DIR "/sim --seconds 10000000";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", (cmd + " 2>/dev/null").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 1000 && fs::is_empty(tmp); ++i) ::usleep(10000);
  EXPECT_FALSE(fs::is_empty(tmp)) << "the run made its folder";
  ::usleep(200000);  // into the frame loop
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_TRUE(fs::is_empty(tmp));
}

TEST(InputScript, ParsesTimedCommandsAndRejectsBadLinesByNumber) {
  std::string error;
  // Six lines give four commands, since the comment and the blank line yield none. The times 2,
  // 0.5, 1 and 3 are out of order on purpose, so the axis command at 0.5 has to move to the front.
  auto script = InputScript::parse("# comment\n\n2 release SandButton\n0.5 axis Horizontal -1 # steer\n1 press SandButton\n3 key Space\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->commands().size(), 4u);
  EXPECT_EQ(script->commands()[0].verb, InputCommand::Verb::Axis) << "commands run in time order";
  EXPECT_FLOAT_EQ(script->commands()[0].value, -1);
  const std::pair<const char*, const char*> bad[] = {
      {"1 axis Horizontal\n", "line 1: axis needs a value"},
      {"\nx press A\n", "line 2: a time in seconds must come first"},
      {"1 jump A\n", "unknown verb \"jump\""},
      {"1 press\n", "expected SECONDS VERB TARGET"},
      {"1 press A B\n", "unexpected \"B\""},
  };
  for (auto [text, message] : bad) {
    EXPECT_FALSE(InputScript::parse(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(InputScript, DrivesAxesKeysAndOnScreenControlsByName) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  struct Pad : Component, PressTarget {
    int presses = 0, releases = 0;
    void pressFromPlayer() override { ++presses; }
    void releaseFromPlayer() override { ++releases; }
  };
  SceneObject& button = scene.createObject("ContinueButton");
  auto& pad = button.addComponent<Pad>();
  auto& twin = button.addComponent<Pad>();  // a second control on the same object is pressed too
  std::string error;
  auto script = InputScript::parse("0 axis Vertical 1\n0 key Space\n0.1 tap ContinueButton\n", error);
  ASSERT_TRUE(script) << error;
  // No frame is stepped in this test; the time handed to apply() decides which commands are due.
  script->apply(fx.engine(), 0);
  EXPECT_FLOAT_EQ(fx.engine().input().axis("Vertical"), 1);
  EXPECT_TRUE(fx.engine().input().keyDown("Space"));
  script->apply(fx.engine(), 0.1);
  EXPECT_FALSE(fx.engine().input().key("Space")) << "a tapped key is released on the next frame";
  EXPECT_EQ(pad.presses, 1);
  // The tap at 0.1 has only pressed so far. Its release waits for the next apply(), which has no
  // new command to run at 0.2.
  EXPECT_EQ(pad.releases, 0);
  script->apply(fx.engine(), 0.2);
  EXPECT_EQ(pad.releases, 1);
  EXPECT_EQ(twin.presses, 1);
  EXPECT_EQ(twin.releases, 1);
  EXPECT_TRUE(script->finished());
}

TEST_F(Simulator, ASecondGameOnTheSameDataFolderStaysAwayFromItsStore) {
  { PreferenceStore(PreferenceStore::fileIn(dir), nullptr).setInt("CreditsTotal", 10000); }
  // Comparing the raw bytes also catches a rewrite that keeps the credits but changes something
  // else.
  const auto storeBytes = [&] {
    std::ifstream in(PreferenceStore::fileIn(dir), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string before = storeBytes();
  {
    DataDirLock playing(dir);  // the first game
    ASSERT_EQ(playing.state(), DataDirLock::State::Held);
    // The second lock is refused even within the same process, and destroying it must not free the
    // first one's hold: the program started next still finds the folder taken.
    EXPECT_EQ(DataDirLock(dir).state(), DataDirLock::State::HeldByOther);
    // If the preference were stored before the lock is checked, the credits would become 1 and the
    // byte comparison would fail.
    SimRun second = runSim(base() + " --seconds 1 --set-pref CreditsTotal=int:1");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;
    EXPECT_EQ(storeBytes(), before) << "the store is not touched";
  }
  SimRun alone = runSim(base() + " --seconds 1");
  EXPECT_EQ(alone.exitCode, 0) << "the folder is free once the first game has gone: " << alone.output;
  EXPECT_EQ(PreferenceStore(PreferenceStore::fileIn(dir), nullptr).getInt("CreditsTotal"), 10000);
}

}  // namespace
}  // namespace wr
