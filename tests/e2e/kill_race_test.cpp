// A phone can kill the game at any moment. The end of a race reaches the store in one commit, and
// whole races of worksite-sim killed with SIGKILL at random moments (most of them around the end
// of the race) leave a store that opens cleanly, is never half-way through the end of a race
// (the level advanced exactly when the payout was stored) and never loses credits.
//
// WR_KILL_TEST_COUNT sets the number of killed races (default 50), WR_KILL_TEST_SEED the draw of
// the moments. Where a kill lands depends on the machine's speed; the verdict does not: the
// store must be whole wherever it lands.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "ads/in_game_ads.h"
#include "game/game_components.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "support/store_log.h"

extern char** environ;

namespace wr {
namespace {

namespace fs = std::filesystem;

fs::path freshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

using test::commitsInLog;

// The small race scene with its HUD and earnings, on a store file instead of memory.
class RaceOnAStoreFile : public ::testing::Test {
 protected:
  RaceOnAStoreFile() {
    registerGameComponents();
    engine.log().setEcho(false);
    engine.setBuildOrder({{"Race", "../tests/data/flow/race.json"}});
  }
  ~RaceOnAStoreFile() override { fs::remove_all(dir); }

  Scene& scene() { return *engine.activeScene(); }
  RaceController& race() { return *scene().findComponent<RaceController>(); }
  template <class Pred> bool runUntil(Pred done, double maxRealSeconds) {
    const double end = engine.time().realTime + maxRealSeconds;
    while (!done()) {
      if (engine.time().realTime > end) return false;
      engine.frame(1.0 / 60);
    }
    return true;
  }
  bool endPanelShown() { return scene().findByPath("HUD/EndPanel")->getComponent<CanvasGroup>()->alpha == 1; }

  fs::path dir = freshDir("wr-end-commit");
  fs::path file = PreferenceStore::fileIn(dir);
  Log log;
  PreferenceStore store{file, &log};
  SimulatedClock clock{60};
  Engine engine{Engine::Options{WR_DEFAULT_ASSET_DIR, 1, test::EngineFixture::kRepository}, store, clock};
  ads::FakeAdBackend fakeAds;
  ads::ScopedAdBackend useFakeAds{fakeAds};
};

TEST_F(RaceOnAStoreFile, TheEndOfARaceWonOrLostIsOneCommit) {
  struct Case {
    int level;
    bool win;
    float storedBest;   // the level's record before the race
    int nextLevel;      // "LevelChosen" after the race
    bool record;
  } cases[] = {
      {1, true, 0, 2, true},      // level, record and credits together
      {2, true, 1000, 3, true},
      {3, true, 2, 4, false},     // a record of 2 s stands: level and credits together
      {4, true, 0, 4, true},      // the last level stays chosen: record and credits
      {1, false, 0, 1, false},    // a loss stores its (unchanged) credits alone
  };
  for (const Case& c : cases) {
    const std::string best = "Level" + std::to_string(c.level);
    store.setAll({{"LevelChosen", c.level}, {best, c.storedBest}, {"CreditsTotal", 7000}});
    ASSERT_TRUE(engine.loadSceneNow("Race"));
    ASSERT_TRUE(runUntil([&] { return race().startClock; }, 30));
    runUntil([] { return false; }, 3);  // a race of about 3 s
    if (c.win) {
      for (int i = 0; i < 3; ++i) {
        race().sandDelivered = true;
        ASSERT_TRUE(runUntil([&] { return !race().sandDelivered; }, 1));
      }
      SceneObject* cont = scene().findByPath("HUD/ContinueMiniGameButton");
      ASSERT_TRUE(runUntil([&] { return cont->activeInHierarchy(); }, 10));
      cont->getComponent<Button>()->pressFromPlayer();
      cont->getComponent<Button>()->releaseFromPlayer();
    } else {
      race().EndRace();
    }
    const int before = commitsInLog(file);
    ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 20)) << c.level;
    // A loss rewrites the credits it started with, which leaves the file's pages as they were.
    if (c.win)
      EXPECT_EQ(commitsInLog(file), before + 1) << "level " << c.level;
    else
      EXPECT_LE(commitsInLog(file), before + 1) << "a lost race";
    EXPECT_EQ(store.getInt("LevelChosen"), c.nextLevel) << c.level;
    EXPECT_FLOAT_EQ(store.getFloat(best), c.record ? race().raceTime : c.storedBest) << c.level;
    EXPECT_EQ(store.getInt("CreditsTotal") > 7000, c.win) << c.level;
    // What reached the file is what the race shows.
    PreferenceStore reread(file, &log);
    EXPECT_EQ(reread.getInt("LevelChosen"), c.nextLevel) << c.level;
    EXPECT_EQ(reread.getInt("CreditsTotal"), store.getInt("CreditsTotal")) << c.level;
  }
}

// ---- killed races ----

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// One worksite-sim race on `dir`, watched through the changes to the store's log file. The end
// of a race is the first write after a quiet spell of `quiet` seconds, and what follows it.
class SimRace {
 public:
  SimRace(const fs::path& dir, double quiet) : quiet_(quiet), watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(watch_, dir.c_str(), IN_MODIFY);
    const std::string dataDir = dir.string();
    std::vector<std::string> args = {WR_SIM_EXECUTABLE, "--start-scene", "Race", "--set-pref", "LevelChosen=int:1",
                                     "--autopilot", "--seconds", "150", "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    start_ = Clock::now();
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~SimRace() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(watch_);
  }
  bool started() const { return pid_ > 0; }
  double elapsed() const { return since(start_); }
  // Waits up to `seconds` for changes to the store's log; false once the race has exited.
  bool waitForWrite(double seconds) {
    pollfd p{watch_, POLLIN, 0};
    if (::poll(&p, 1, std::max(0, int(seconds * 1000))) > 0) drain();
    return !reap();
  }
  int logWrites() const { return writes_; }
  // Writes to the log since the quiet spell before the end of the race (0 before it).
  int endWrites() const { return endWrites_; }
  // Ends the race now; true when it was still running (a real kill).
  bool kill() {
    if (reap()) return false;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    exited_ = true;
    return true;
  }
  // Lets the race run to its end; its exit status.
  int finish() {
    int status = 0;
    if (!exited_) ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void drain() {
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    int seen = 0;
    while ((n = ::read(watch_, buf, sizeof buf)) > 0) {
      for (char* at = buf; at < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(at);
        if (e->len && std::string(e->name) == "preferences.sqlite-wal") ++seen;
        at += sizeof(inotify_event) + e->len;
      }
    }
    if (!seen) return;
    const double now = elapsed();
    // A race on a store that already holds its start-up values writes nothing until its end.
    if (endWrites_ || now - lastWrite_ >= quiet_) endWrites_ += seen;
    writes_ += seen;
    lastWrite_ = now;
  }
  bool reap() {
    if (exited_) return true;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }
  double quiet_;
  int watch_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int writes_ = 0;
  int endWrites_ = 0;
  double lastWrite_ = 0;  // seconds after the start
  Clock::time_point start_;
};

struct StoreState {
  bool whole = false;
  std::string problem;
  int level = 0;
  float record = 0;
  int credits = 0;
};

// Reads the store as the next start of the game would, after checking the file itself.
StoreState inspect(const fs::path& dir) {
  StoreState s;
  const fs::path file = PreferenceStore::fileIn(dir);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    s.problem = "cannot open: " + std::string(db ? sqlite3_errmsg(db) : "?");
    sqlite3_close(db);
    return s;
  }
  sqlite3_stmt* check = nullptr;
  std::string verdict = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW)
    verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  sqlite3_finalize(check);
  sqlite3_close(db);
  if (verdict != "ok") {
    s.problem = "integrity check: " + verdict;
    return s;
  }
  Log log;
  log.setEcho(false);
  PreferenceStore store(file, &log);
  if (!store.setAside().empty()) {
    s.problem = "the store was set aside as " + store.setAside().string();
    return s;
  }
  s.whole = true;
  s.level = store.getInt("LevelChosen");
  s.record = store.getFloat("Level1");
  s.credits = store.getInt("CreditsTotal", 5000);
  // The next race starts on level 1 again, whatever this one stored.
  store.setInt("LevelChosen", 1);
  return s;
}

TEST(KilledRaces, LeaveAWholeStoreThatNeverLosesAPayoutOrCredits) {
  const int kills = envInt("WR_KILL_TEST_COUNT", 50);
  std::mt19937_64 draw(static_cast<std::uint64_t>(envInt("WR_KILL_TEST_SEED", 13)));
  const fs::path dir = freshDir("wr-kill");

  // One race run to its end shows how long a race takes here and when its end is written: the
  // writes after the longest quiet spell.
  std::vector<double> writeTimes;
  double raceSeconds = 0;
  {
    SimRace race(dir, INFINITY);
    ASSERT_TRUE(race.started());
    int seen = 0;
    while (race.waitForWrite(0.002)) {
      for (; seen < race.logWrites(); ++seen) writeTimes.push_back(race.elapsed());
    }
    for (; seen < race.logWrites(); ++seen) writeTimes.push_back(race.elapsed());
    raceSeconds = race.elapsed();
    ASSERT_EQ(race.finish(), 0);
  }
  const StoreState won = inspect(dir);
  ASSERT_TRUE(won.whole) << won.problem;
  ASSERT_EQ(won.level, 2) << "the autopilot wins level 1";
  ASSERT_GT(won.credits, 5000);
  ASSERT_GE(writeTimes.size(), 2u);
  std::size_t endFrom = 1;
  for (std::size_t i = 1; i < writeTimes.size(); ++i)
    if (writeTimes[i] - writeTimes[i - 1] > writeTimes[endFrom] - writeTimes[endFrom - 1]) endFrom = i;
  // A quarter of the quiet spell tells the end apart on a machine up to four times faster.
  const double quiet = (writeTimes[endFrom] - writeTimes[endFrom - 1]) / 4;
  const int endWrites = int(writeTimes.size() - endFrom);

  int credits = won.credits, killed = 0, atEnd = 0, finished = 0, advanced = 0, torn = 0, corrupt = 0;
  float record = won.record;
  for (int k = 0; k < kills; ++k) {
    SimRace race(dir, quiet);
    ASSERT_TRUE(race.started());
    bool wasKilled = false;
    const bool aimAtEnd = k % 3 != 0;  // two kills in three around the end of the race
    if (aimAtEnd) {
      ++atEnd;
      // After one of the end's writes, then up to 2 ms later.
      const int after = std::uniform_int_distribution<int>(1, endWrites)(draw);
      const double delay = std::uniform_real_distribution<double>(0, 0.002)(draw);
      bool running = true;
      while (running && race.endWrites() < after) running = race.waitForWrite(0.05);
      if (running) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      wasKilled = running && race.kill();
    } else {
      const double at = std::uniform_real_distribution<double>(0, raceSeconds * 1.05)(draw);
      bool running = true;
      while (running && race.elapsed() < at) running = race.waitForWrite(at - race.elapsed());
      wasKilled = running && race.kill();
    }
    if (!wasKilled) {
      EXPECT_EQ(race.finish(), 0) << "race " << k;
      ++finished;
    } else {
      ++killed;
    }
    const StoreState s = inspect(dir);
    if (!s.whole) {
      ++corrupt;
      ADD_FAILURE() << "race " << k << ": " << s.problem;
      continue;
    }
    const bool levelAdvanced = s.level == 2;
    const bool paid = s.credits > credits;
    if (levelAdvanced) ++advanced;
    if (levelAdvanced != paid || (s.record != record && !levelAdvanced)) {
      ++torn;
      ADD_FAILURE() << "race " << k << ": torn end of race: level " << s.level << ", credits " << credits << " -> "
                    << s.credits << ", record " << record << " -> " << s.record;
    }
    EXPECT_GE(s.credits, credits) << "race " << k << ": credits went down";
    credits = std::max(credits, s.credits);
    record = s.record;
  }
  std::printf("killed races: %d races, %d killed (%d aimed at the end's %d writes to the log), %d ran to their end; "
              "%d stored a won race; %d torn, %d damaged; credits %d\n",
              kills, killed, atEnd, endWrites, finished, advanced, torn, corrupt, credits);
  RecordProperty("killed", killed);
  RecordProperty("torn", torn);
  RecordProperty("damaged", corrupt);
  // A kill aimed at one of the end's writes misses when the race ends first (the writes are told
  // apart by their timing, which a loaded machine blurs); the random third always lands.
  EXPECT_GE(killed, kills / 3) << "races must really be killed";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wr
