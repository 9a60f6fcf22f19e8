// Input scripts are checked line by line before the run starts: a value that is not a plain
// number in range, or an axis or key that nothing in the game reads, fails with its line number.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/input_script.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

TEST(InputScript, RefusesBadNumbersAndUnknownAxesAndKeysWithTheLineNumber) {
  const std::pair<const char*, const char*> bad[] = {
      {"1 axis Horizontal nan\n", "line 1: an axis value is a number from -1 to 1, got \"nan\""},  // reached the drive model
      {"1 axis Vertical inf\n", "line 1: an axis value is a number from -1 to 1"},
      {"1 axis Vertical 1.5\n", "an axis value is a number from -1 to 1, got \"1.5\""},
      {"1 vaxis Horizontal -2\n", "an axis value is a number from -1 to 1"},
      {"1 axis Vertical 0x1\n", "got \"0x1\""},
      {"# steer\n1 axis Horizontl 1\n", "line 2: unknown axis \"Horizontl\" (axes: Horizontal, Vertical, Jump)"},
      {"1 vaxis Jump 1\n", "unknown axis \"Jump\" (virtual axes: Horizontal, Vertical)"},
      {"0 key Space\n3 key Spacebar\n", "line 2: unknown key \"Spacebar\""},
      {"1 keydown space\n", "unknown key \"space\""},  // the game compares "Space"
      {"1 keyup F13\n", "unknown key \"F13\""},
      {"nan press SandButton\n", "line 1: a time in seconds must come first, got \"nan\""},
      {"inf press SandButton\n", "a time in seconds must come first, got \"inf\""},
      {"1e999 press SandButton\n", "a time in seconds must come first"},
      {"1 app pause\n", "line 1: app is followed by background or foreground, got \"pause\""},
      {"1 app background now\n", "unexpected \"now\""},
  };
  for (auto [text, message] : bad) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
  }
  std::string error;
  auto good = InputScript::parse(
      "0 axis Jump 1\n0 vaxis Vertical -1\n0 key A\n0 keydown F11\n0 keyup 1\n0 key Escape\n"
      "0 app background\n0 app foreground\n",
      error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->commands().size(), 8u);
}

TEST(InputScript, OnlyARegularFileOfAtMostSixteenMegabytesIsAScript) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("wr-script-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto sized = [&](const char* name, std::uintmax_t bytes) {
    std::ofstream(dir / name) << "";
    fs::resize_file(dir / name, bytes);  // sparse: no disk is spent
    return (dir / name).string();
  };
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* message;
  } refused[] = {
      {dir.string(), "is not a regular file (a folder)"},  // read as an empty script
      {"/dev/zero", "is not a regular file (a device)"},   // never ends
      {(dir / "fifo").string(), "is not a regular file (a FIFO)"},  // waited for a writer
      {"/proc/self/mem", "cannot read input script /proc/self/mem"},  // a regular file that reads as empty
      {sized("huge.txt", std::uintmax_t{2} << 30), "is larger than 16 MB"},  // was still being read after 20 s
      {sized("over.txt", InputScript::kMaxFileBytes + 1), "is larger than 16 MB"},
      {(dir / "missing.txt").string(), "cannot open input script"},
  };
  for (const auto& c : refused) {
    std::string error;
    EXPECT_FALSE(InputScript::load(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.path << " gave: " << error;
  }
  // Exactly at the limit: one command and comments up to the last byte.
  {
    std::string text = "1 key Space\n";
    text.resize(InputScript::kMaxFileBytes - 1, '#');
    text += '\n';
    std::ofstream(dir / "full.txt", std::ios::binary) << text;
  }
  std::string error;
  auto full = InputScript::load((dir / "full.txt").string(), error);
  ASSERT_TRUE(full) << error;
  EXPECT_EQ(full->commands().size(), 1u);
  fs::remove_all(dir);
}

TEST(InputScript, ABadLineStopsTheSimulatorBeforeTheGameStarts) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("wr-script-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "drive.txt") << "0 axis Vertical 1\n2 axis Horizontal -1\n# brake\n9 keydown space\n";
  const fs::path out = dir / "out.txt";
  // The order of the redirections matters: stdout goes to the file first, then 2>&1 sends stderr
  // to the same place, so the message is caught on either stream.
  const std::string cmd = std::string(WR_SIM_EXECUTABLE) + " --seconds 30 --data-dir " + (dir / "data").string() +
                          " --input-script " + (dir / "drive.txt").string() + " >" + out.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out);
  const std::string printed((std::istreambuf_iterator<char>(in)), {});
  // std::system returns a wait status, not the exit code, so it is unpacked here; WIFEXITED also
  // rules out a death by signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << printed;
  EXPECT_NE(printed.find("input script line 4: unknown key \"space\""), std::string::npos) << printed;
  // The test creates only the parent folder, so a data folder here could only come from the
  // simulator.
  EXPECT_FALSE(fs::exists(dir / "data")) << "no store is opened for a run that does not start";
  fs::remove_all(dir);
}

// Handing over to the autopilot: what the script holds is let go, and the rest of it never runs.
TEST(InputScript, LettingGoReleasesWhatItHoldsAndAppliesNoMore) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& left = scene.createObject("Left");
  auto& button = left.addComponent<Button>();
  std::string error;
  auto script = InputScript::parse(
      "0 keydown Space\n0 keydown W\n0.5 keyup W\n0 press Left\n0 axis Vertical 1\n0 vaxis Horizontal -1\n"
      "2 keydown A\n2 axis Horizontal 1\n",
      error);
  ASSERT_TRUE(script) << error;
  script->apply(fx.engine(), 1);
  ASSERT_TRUE(fx.engine().input().key("Space"));
  ASSERT_TRUE(button.isPressed());
  ASSERT_EQ(fx.engine().input().axis("Vertical"), 1);
  script->letGo(fx.engine());
  EXPECT_FALSE(fx.engine().input().key("Space"));
  EXPECT_FALSE(fx.engine().input().key("W"));
  EXPECT_FALSE(button.isPressed());
  EXPECT_EQ(fx.engine().input().axis("Vertical"), 0);
  EXPECT_EQ(fx.engine().input().virtualAxis("Horizontal"), 0);
  EXPECT_TRUE(script->finished());
  script->apply(fx.engine(), 3);
  EXPECT_FALSE(fx.engine().input().key("A"));
  EXPECT_EQ(fx.engine().input().axis("Horizontal"), 0);
}

}  // namespace
}  // namespace wr
