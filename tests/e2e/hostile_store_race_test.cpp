// The player's store as a careful tester leaves it at boot: held by another program in either
// journal mode, in a read-only folder, beside another database's write-ahead log, or holding the
// credits as another type. The game boots on it in this process on the simulated clock, the
// boot screen says what it found, the autopilot plays one race, and the store then holds at
// least the credits it held before (or the file was set aside with a message and its rows kept,
// or the value it could not read was kept aside).
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_options.h"
#include "app/game_session.h"
#include "autopilot/autopilot.h"
#include "frontend/progress_check.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "race/race_controller.h"
#include "support/plain_user.h"

namespace wr::test {
namespace {

namespace fs = std::filesystem;
using Phase = ProgressCheck::Phase;

constexpr double kFrame = 1.0 / 60;

enum class Hold { Nothing, RollbackExclusive, WalExclusiveLocking, ReadOnlyFolder, ForeignLog };
enum class Choice { None, FreeWhileWaiting, PlayWithoutSaving, TryAgainOnceFree, Continue };
enum class After {
  Untouched,      // nothing of the run reached the file
  Earned,         // the race's payout was added to what the file held
  SetAsideEarned, // the file was set aside; the fresh one got its rows and the payout
  KeptAside,      // the unreadable credits were copied aside before the payout was written
};

struct Case {
  const char* name;
  const char* credits;  // the stored value, as SQL
  Hold hold;
  Phase boot;           // what the boot screen shows once it has tried the store
  Choice choice;
  After after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> query(const fs::path& file, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    sqlite3_exec(
        db, sql.c_str(),
        [](void* o, int, char** v, char**) {
          static_cast<std::vector<std::string>*>(o)->push_back(v[0] ? v[0] : "NULL");
          return 0;
        },
        &out, nullptr);
  sqlite3_close(db);
  return out;
}

void exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

class HostileStore : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("wr-hostile-store-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = PreferenceStore::fileIn(dir);
    const Case& c = GetParam();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, c.hold == Hold::RollbackExclusive ? "PRAGMA journal_mode=DELETE;" : "PRAGMA journal_mode=WAL;");
    exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);");
    exec(db, ("INSERT INTO prefs VALUES('CreditsTotal', 0, " + std::string(c.credits) + "), ('LevelChosen', 0, 1);").c_str());
    sqlite3_close(db);
    if (c.hold == Hold::ForeignLog) {
      const fs::path other = dir / "other.sqlite";
      const pid_t child = ::fork();
      if (child == 0) {
        sqlite3* o = nullptr;
        sqlite3_open(other.c_str(), &o);
        sqlite3_exec(o, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE scores(name, points);"
                     "INSERT INTO scores VALUES('x', 1);", nullptr, nullptr, nullptr);
        ::_exit(0);  // its log stays, as a killed program leaves it
      }
      ::waitpid(child, nullptr, 0);
      fs::copy_file(fs::path(other.string() + "-wal"), fs::path(file.string() + "-wal"));
    }
  }
  void TearDown() override {
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }

  // Boots, answers the boot screen, plays one race with the autopilot and checks the file.
  void play() {
    const Case& c = GetParam();
    sqlite3* holder = nullptr;
    if (c.hold == Hold::RollbackExclusive || c.hold == Hold::WalExclusiveLocking) {
      ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
      if (c.hold == Hold::WalExclusiveLocking) exec(holder, "PRAGMA locking_mode=EXCLUSIVE;");
      exec(holder, "BEGIN EXCLUSIVE;");
      // In exclusive locking mode the lock outlives the transaction, until the connection closes.
      if (c.hold == Hold::WalExclusiveLocking) exec(holder, "COMMIT;");
    }
    if (c.hold == Hold::ReadOnlyFolder) {
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    }
    bool freed = false;
    const auto free = [&] {
      if (freed) return;
      freed = true;
      if (holder && !sqlite3_get_autocommit(holder)) sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
      if (c.hold == Hold::ReadOnlyFolder) {
        EXPECT_EQ(::chmod(dir.c_str(), 0755), 0);
      }
    };

    std::vector<std::string> said;
    {
      ads::configureSimulatedAds(ads::SimulatedAdSettings{});
      AppOptions options;
      options.dataDir = dir.string();
      GameSession session(options, std::make_unique<SimulatedClock>(60));
      Engine& engine = session.engine();
      engine.log().setEcho(false);
      engine.log().addSink([&](const LogLine& l) { said.push_back(l.text); });
      std::string error;
      ASSERT_TRUE(session.start(error)) << error;
      Autopilot pilot(engine);
      const auto frame = [&] {
        pilot.beforeFrame();
        engine.frame(kFrame);
      };
      const auto tap = [&](const char* path) {
        SceneObject* o = engine.activeScene()->findByPath(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path;
        o->getComponent<Button>()->pressFromPlayer();
        o->getComponent<Button>()->releaseFromPlayer();
      };

      // The boot: a store that cannot be read is tried again for a while; the frames go on.
      // Once it is done, the boot goes on and may leave its scene within the frame.
      const auto bootPhase = [&] {
        Scene* scene = engine.activeScene();
        ProgressCheck* check = scene->name() == "Boot" ? scene->findComponent<ProgressCheck>() : nullptr;
        return check ? check->phase : Phase::Done;
      };
      for (int i = 0; i < 600 && bootPhase() == Phase::Waiting; ++i) {
        if (i == 60 && c.choice == Choice::FreeWhileWaiting) free();
        frame();
      }
      ASSERT_EQ(bootPhase(), c.boot);
      // The wait is the boot screen's 5 s on the engine's clock, whatever the machine's speed.
      if (c.boot == Phase::Asking) {
        EXPECT_NEAR(engine.time().realTime, engine.activeScene()->findComponent<ProgressCheck>()->waitSeconds, 2 * kFrame);
      }
      switch (c.choice) {
        case Choice::None:
        case Choice::FreeWhileWaiting: break;
        case Choice::PlayWithoutSaving: tap("Canvas/StorePanel/WithoutSavingButton"); break;
        case Choice::TryAgainOnceFree:
          free();
          tap("Canvas/StorePanel/TryAgainButton");
          break;
        case Choice::Continue: tap("Canvas/StorePanel/ContinueButton"); break;
      }
      ASSERT_EQ(bootPhase(), Phase::Done);

      ASSERT_TRUE(engine.loadSceneNow("Race"));
      RaceController* race = engine.activeScene()->findComponent<RaceController>();
      ASSERT_TRUE(race);
      const int before = session.prefs().getInt("CreditsTotal", 5000);
      for (int i = 0; i < 200 * 60; ++i) {
        frame();
        if (race->startClock) free();  // the other program lets go, or the folder opens, mid-race
        if (race->raceCompleted && session.prefs().getInt("CreditsTotal", 5000) != before) break;
      }
      ASSERT_TRUE(race->raceWon);
      EXPECT_GT(session.prefs().getInt("CreditsTotal", 5000), before) << "the race paid";
      free();
    }

    const auto credits = query(file, "SELECT typeof(value) || ':' || value FROM prefs WHERE key = 'CreditsTotal'");
    ASSERT_EQ(credits.size(), 1u);
    const auto saidAny = [&](const std::string& text) {
      for (const auto& l : said)
        if (l.find(text) != std::string::npos) return true;
      return false;
    };
    switch (c.after) {
      case After::Untouched: EXPECT_EQ(credits[0], "integer:123456"); break;
      case After::SetAsideEarned: {
        bool setAside = false;
        for (const auto& entry : fs::directory_iterator(dir))
          setAside = setAside || entry.path().filename().string().find(".unreadable-") != std::string::npos;
        EXPECT_TRUE(setAside);
        EXPECT_TRUE(saidAny("belongs to another database"));
        [[fallthrough]];
      }
      case After::Earned:
        ASSERT_EQ(credits[0].rfind("integer:", 0), 0u) << credits[0];
        EXPECT_GT(std::stoll(credits[0].substr(8)), 123456) << "never below what the store held";
        break;
      case After::KeptAside:
        EXPECT_EQ(query(file, "SELECT kind || ':' || value FROM prefs_kept_aside WHERE key = 'CreditsTotal'"),
                  std::vector<std::string>{"0:Inf"});
        EXPECT_TRUE(saidAny("\"CreditsTotal\""));
        break;
    }
  }

  fs::path dir, file;
};

TEST_P(HostileStore, OneRaceNeverLeavesFewerCreditsThanTheStoreHeld) {
  if (GetParam().hold == Hold::ReadOnlyFolder)
    asPlainUser(dir, [&] { play(); });
  else
    play();
}

const Case kCases[] = {
    {"BusyRollbackJournalPlayedWithoutSaving", "123456", Hold::RollbackExclusive, Phase::Asking, Choice::PlayWithoutSaving,
     After::Untouched},
    {"BusyWalExclusiveLockingPlayedWithoutSaving", "123456", Hold::WalExclusiveLocking, Phase::Asking,
     Choice::PlayWithoutSaving, After::Untouched},
    {"BusyRollbackJournalFreedDuringTheBootsWait", "123456", Hold::RollbackExclusive, Phase::Done, Choice::FreeWhileWaiting,
     After::Earned},
    {"BusyRollbackJournalFreedAndTriedAgain", "123456", Hold::RollbackExclusive, Phase::Asking, Choice::TryAgainOnceFree,
     After::Earned},
    {"BusyWalExclusiveLockingFreedAndTriedAgain", "123456", Hold::WalExclusiveLocking, Phase::Asking,
     Choice::TryAgainOnceFree, After::Earned},
    {"ReadOnlyFolderMadeWritableDuringTheRace", "123456", Hold::ReadOnlyFolder, Phase::Notice, Choice::Continue,
     After::Earned},
    {"ForeignWriteAheadLog", "123456", Hold::ForeignLog, Phase::Notice, Choice::Continue, After::SetAsideEarned},
    {"CreditsAsText", "'123456'", Hold::Nothing, Phase::Done, Choice::None, After::Earned},
    {"CreditsAsReal", "123456.0", Hold::Nothing, Phase::Done, Choice::None, After::Earned},
    {"CreditsOfInfinity", "1e999", Hold::Nothing, Phase::Done, Choice::None, After::KeptAside},
};

INSTANTIATE_TEST_SUITE_P(Boot, HostileStore, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wr::test
