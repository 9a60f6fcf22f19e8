// The player's store: typed values by key, durable writes, and a damaged file set aside.
#include "platform/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <algorithm>
#include <functional>

#include "platform/log.h"
#include "support/plain_user.h"
#include "support/store_log.h"

namespace wr {
namespace {

class StoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("wr-store-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    file = PreferenceStore::fileIn(dir);
    log.setEcho(false);
    log.addSink([this](const LogLine& l) { lines.push_back(l.text); });
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir, file;
  Log log;
  std::vector<std::string> lines;

  // Makes the store file by hand, as another program or a damaged disk would leave it.
  void makeFile(const std::string& sql) {
    std::filesystem::create_directories(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  bool logged(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Rows of a query on the file, as "a|b" lines, read by a connection of the test's own.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* o, int n, char** v, char**) {
          std::string row;
          for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(v[i] ? v[i] : "NULL");
          static_cast<std::vector<std::string>*>(o)->push_back(row);
          return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
  }
};

std::filesystem::path withSuffix(std::filesystem::path file, const char* suffix) {
  file += suffix;
  return file;
}

constexpr const char* kOurTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";

TEST_F(StoreFile, ValuesReadBackByTypeWithDefaultsForMissingOrOtherTypes) {
  PreferenceStore store(file, &log);
  EXPECT_EQ(store.getInt("CreditsTotal", 5000), 5000);
  store.setInt("CreditsTotal", 8900);
  store.setFloat("Level1", 61.25f);
  store.setString("GoogleAdsID", "ca-app-pub-1");
  EXPECT_EQ(store.getInt("CreditsTotal", 5000), 8900);
  EXPECT_EQ(store.getInt("creditstotal", 7), 7) << "keys are case-sensitive";
  EXPECT_FLOAT_EQ(store.getFloat("Level1"), 61.25f);
  EXPECT_EQ(store.getString("GoogleAdsID"), "ca-app-pub-1");
  EXPECT_EQ(store.getFloat("CreditsTotal", -1), 8900) << "an integer a float holds exactly";
  EXPECT_EQ(store.getString("CreditsTotal", "-"), "-") << "a number is not a text";
  store.setString("CreditsTotal", "lots");  // a write with another type replaces the value
  EXPECT_EQ(store.getInt("CreditsTotal", 5000), 5000);
  EXPECT_EQ(store.getString("CreditsTotal"), "lots");
}

TEST_F(StoreFile, ValuesSurviveAReopenAndDeleteAllForgetsEverything) {
  {
    PreferenceStore store(file, &log);
    store.setInt("LevelChosen", 3);
    store.setFloat("Level2", 0.1f);
    store.setString("FacebookAdsID", "fb");
  }
  {
    PreferenceStore store(file, &log);
    EXPECT_EQ(store.getInt("LevelChosen"), 3);
    EXPECT_FLOAT_EQ(store.getFloat("Level2"), 0.1f) << "floats come back bit for bit";
    EXPECT_EQ(store.getString("FacebookAdsID"), "fb");
    store.deleteAll();
    EXPECT_EQ(store.getInt("LevelChosen", 0), 0);
  }
  PreferenceStore store(file, &log);
  EXPECT_FALSE(store.hasKey("LevelChosen"));
  EXPECT_FALSE(store.hasKey("FacebookAdsID"));
}

TEST_F(StoreFile, AWriteIsOnDiskWhenTheCallReturnsEvenIfTheProcessIsKilledAtOnce) {
  for (int round = 0; round < 3; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PreferenceStore store(file, nullptr);
      store.setInt("CreditsTotal", 1000 + round);
      ::kill(::getpid(), SIGKILL);  // no destructors, no flush, no clean close
      ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    PreferenceStore store(file, &log);
    EXPECT_EQ(store.getInt("CreditsTotal"), 1000 + round);
  }
}

TEST_F(StoreFile, AGarbageFileIsSetAsideAndPlayGoesOnWithDefaults) {
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(file, std::ios::binary);
    out << "this is not a database, just some bytes that used to be one...";
    for (int i = 0; i < 5000; ++i) out.put(static_cast<char>(i * 37));
  }
  PreferenceStore store(file, &log);
  EXPECT_EQ(store.getInt("CreditsTotal", 5000), 5000);
  ASSERT_FALSE(store.setAside().empty());
  EXPECT_TRUE(std::filesystem::exists(store.setAside())) << "the damaged file is kept";
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("could not be read"), std::string::npos);
  store.setInt("CreditsTotal", 6000);
  PreferenceStore again(file, &log);
  EXPECT_EQ(again.getInt("CreditsTotal"), 6000) << "the fresh store works and persists";
}

TEST_F(StoreFile, ValuesOfAnotherTypeConvertWhereNothingIsLostAndAnythingElseIsKeptAsideBeforeItIsWrittenOver) {
  constexpr int kNone = -1;   // the int reader's default
  constexpr float kNoFloat = -1;
  struct Case {
    const char* key;
    const char* row;  // kind, value
    int asInt;
    float asFloat;
    const char* asText;  // "-": the default
    bool keptAside;
  } cases[] = {
      // What an export or a sync tool writes for credits, and what --set-pref text: once wrote.
      {"TextCredits", "0, '123456'", 123456, 123456, "-", false},
      {"RealCredits", "0, 123456.0", 123456, 123456, "-", false},
      {"TextKindCredits", "2, '999999'", 999999, 999999, "999999", false},
      {"UnknownKind", "7, 123456", 123456, 123456, "-", true},
      {"InfiniteCredits", "0, 1e999", kNone, kNoFloat, "-", true},
      {"WordCredits", "0, 'lots'", kNone, kNoFloat, "-", true},
      {"HalfCredits", "0, 123456.5", kNone, kNoFloat, "-", true},
      {"PaddedText", "0, ' 12'", kNone, kNoFloat, "-", true},
      {"BlobCredits", "0, X'0102'", kNone, kNoFloat, "-", true},
      {"Beyond32Bits", "0, 4294967396", INT_MAX, kNoFloat, "-", true},  // 2^31 - 1 is not a float
      {"Below32Bits", "0, -4294967396", INT_MIN, static_cast<float>(INT_MIN), "-", true},
      {"NotExactInAFloat", "0, 16777217", 16777217, kNoFloat, "-", false},
      // Float keys: an integer or a numeric text; a double a float cannot hold is rounded and kept.
      {"IntegerTime", "1, 61", 61, 61, "-", false},
      {"TextTime", "1, '61.5'", kNone, 61.5f, "-", false},
      {"DoubleTime", "1, 0.1", kNone, 0.1f, "-", true},
      {"HugeTime", "1, 1e300", kNone, kNoFloat, "-", true},
      {"NaNTime", "1, NULL", kNone, kNoFloat, "-", true},  // SQLite stores a NaN as NULL
      {"NumberAsText", "2, 12", 12, 12, "12", false},
      {"LevelChosen", "0, 3", 3, 3, "-", false},
  };
  std::string sql = kOurTable;
  for (const Case& c : cases) sql += std::string("INSERT INTO prefs VALUES('") + c.key + "', " + c.row + ");";
  makeFile(sql);
  {
    PreferenceStore store(file, &log);
    EXPECT_TRUE(store.setAside().empty()) << "a sound file with odd values is kept";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(store.getInt(c.key, kNone), c.asInt);
      EXPECT_EQ(store.getFloat(c.key, kNoFloat), c.asFloat);
      EXPECT_EQ(store.getString(c.key, "-"), c.asText);
    }
    EXPECT_TRUE(logged("the stored value of \"WordCredits\" cannot be read"));
    // A race writes the credits it derived: the rows it could not read as stored go aside first.
    std::vector<PreferenceStore::Entry> writes;
    for (const Case& c : cases) writes.push_back({c.key, 8600});
    store.setAll(writes);
  }
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (c.keptAside) expected.push_back(c.key + std::string("|") + rows(std::string("SELECT 1")).front());
  const auto kept = rows("SELECT key, count(*) FROM prefs_kept_aside GROUP BY key ORDER BY key");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(rows("SELECT kind, quote(value) FROM prefs_kept_aside WHERE key = 'WordCredits'"),
            std::vector<std::string>{"0|'lots'"});
  EXPECT_EQ(rows("SELECT kind, value FROM prefs_kept_aside WHERE key = 'InfiniteCredits'"),
            std::vector<std::string>{"0|Inf"});
  EXPECT_EQ(rows("SELECT count(*) FROM prefs WHERE kind = 0 AND value = 8600"), std::vector<std::string>{std::to_string(std::size(cases))});
  {
    PreferenceStore again(file, &log);
    again.setInt("WordCredits", 1);  // written over again: nothing more to keep
    again.deleteAll();
  }
  EXPECT_EQ(rows("SELECT count(*) FROM prefs_kept_aside"), std::vector<std::string>{std::to_string(kept.size())});
}

TEST_F(StoreFile, AFileThatIsNotOursOrDamagedIsSetAsideKeepingEveryRowThatCanBeRead) {
  struct Case {
    const char* name;
    std::function<void()> make;
    int credits = 9100;  // what can still be read
    const char* said = "could not be read";
  };
  // A store of several pages, all in the main file.
  std::string manyPages = std::string("PRAGMA journal_mode=DELETE;") + kOurTable;
  for (int i = 0; i < 400; ++i) manyPages += "INSERT INTO prefs VALUES('Key" + std::to_string(i) + "', 0, " + std::to_string(i) + ");";
  manyPages += "INSERT INTO prefs VALUES('CreditsTotal', 0, 9100);";
  const std::vector<Case> cases = {
      {"a table without NOT NULL holding a row without a key",
       [&] { makeFile("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER, value);"
                      "INSERT INTO prefs VALUES(NULL, 0, 7), ('CreditsTotal', 0, 9100);"); }},
      {"a damaged index",
       [&] {
         makeFile(manyPages);
         // Scramble the index's pages: the table itself stays readable.
         const auto root = rows("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'");
         ASSERT_EQ(root.size(), 1u);
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp((std::stol(root[0]) - 1) * 4096 + 2096);  // the cells at the end of the page
         for (int i = 0; i < 2000; ++i) f.put(static_cast<char>(0xA5 ^ i));
       }},
      {"a file cut short in its last page",
       [&] {
         makeFile(manyPages);
         std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1000);
       }},
      {"an index that disagrees with its table",
       [&] {
         makeFile(std::string("PRAGMA journal_mode=DELETE;") + kOurTable +
                  "INSERT INTO prefs VALUES('CreditsTotal', 0, 9100), ('LevelChosen', 0, 1);");
         // Rename the key in the table's row only: the index still lists the old name.
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         std::string bytes((std::istreambuf_iterator<char>(f)), {});
         const auto at = bytes.find("LevelChosen");
         ASSERT_NE(at, std::string::npos);
         f.seekp(static_cast<std::streamoff>(at));
         f.write("LevelChoseN", 11);
       }},
      {"a header naming a file format this game cannot read",
       [&] {
         makeFile(manyPages);
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(44);  // the schema format number
         f.put(0).put(0).put(0).put(9);
       },
       5000},
      // SQLite applies any log it finds beside the file; this one replaced the table's pages.
      {"a write-ahead log of another database beside the store",
       [&] {
         makeFile(std::string("PRAGMA journal_mode=WAL;") + kOurTable + "INSERT INTO prefs VALUES('CreditsTotal', 0, 9100);");
         const auto other = dir / "other.sqlite";
         const pid_t child = ::fork();
         if (child == 0) {
           sqlite3* db = nullptr;
           sqlite3_open(other.c_str(), &db);
           sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE scores(name, points);"
                        "INSERT INTO scores VALUES('x', 1);", nullptr, nullptr, nullptr);
           ::_exit(0);  // its log stays, as a killed program leaves it
         }
         ::waitpid(child, nullptr, 0);
         std::filesystem::copy_file(withSuffix(other, "-wal"), withSuffix(file, "-wal"));
       },
       9100, "belongs to another database"},
      {"a store whose table was dropped", [&] { makeFile(manyPages + "DROP TABLE prefs;"); }, 5000, "table of values is gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    lines.clear();
    c.make();
    {
      PreferenceStore store(file, &log);
      EXPECT_FALSE(store.setAside().empty());
      EXPECT_TRUE(std::filesystem::exists(store.setAside()));
      EXPECT_EQ(store.getInt("CreditsTotal", 5000), c.credits) << "what could be read is kept";
      EXPECT_TRUE(logged(c.said));
      store.setInt("LevelChosen", 2);
    }
    EXPECT_EQ(rows("PRAGMA quick_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(rows("SELECT count(*) FROM prefs WHERE key = 'LevelChosen'"), std::vector<std::string>{"1"})
        << "one row per key";
    PreferenceStore again(file, &log);
    EXPECT_TRUE(again.setAside().empty()) << "the fresh file is sound";
    EXPECT_EQ(again.getInt("LevelChosen"), 2);
    EXPECT_EQ(again.getInt("CreditsTotal", 5000), c.credits) << "what was read went into the fresh file";
  }
}

TEST_F(StoreFile, AStoreThatCannotBeReadAtStartIsNotWrittenUntilItIsReadAndOneReadButNotWritableRetriesItsSaves) {
  using Status = PreferenceStore::Status;
  using Cause = PreferenceStore::Cause;
  enum class Hold { RollbackExclusive, WalExclusiveLocking, WalWriteLock, ReadOnlyFolder, ReadOnlyFolderWithLog, ClosedFolder };
  struct Case {
    const char* name;
    Hold hold;
    PreferenceStore::Status atStart;
    const char* problem;  // part of the real error text
    PreferenceStore::Cause cause;
  } cases[] = {
      {"rollback journal, another program in BEGIN EXCLUSIVE", Hold::RollbackExclusive, Status::Unread, "locked", Cause::Busy},
      {"write-ahead log, another program in locking_mode=EXCLUSIVE", Hold::WalExclusiveLocking, Status::Unread, "locked",
       Cause::Busy},
      {"write-ahead log, another program writing", Hold::WalWriteLock, Status::Saving, "", Cause::None},
      {"a read-only folder", Hold::ReadOnlyFolder, Status::NotWritable, "readonly", Cause::NoAccess},
      {"a read-only folder with a killed game's log and no index", Hold::ReadOnlyFolderWithLog, Status::Unread,
       "unable to open", Cause::NoAccess},
      {"a folder that cannot be entered", Hold::ClosedFolder, Status::Unread, "ermission denied", Cause::NoAccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    const bool wal = c.hold != Hold::RollbackExclusive;
    makeFile(std::string("PRAGMA journal_mode=") + (wal ? "WAL" : "DELETE") + ";" + kOurTable +
             "INSERT INTO prefs VALUES('CreditsTotal', 0, 123456);");
    if (c.hold == Hold::ReadOnlyFolderWithLog) {
      // A commit still in the log, as a killed game leaves it.
      const pid_t child = ::fork();
      if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "UPDATE prefs SET value = 123457;", nullptr, nullptr, nullptr);
        ::_exit(0);
      }
      ::waitpid(child, nullptr, 0);
      std::filesystem::remove(withSuffix(file, "-shm"));
    }
    const bool folder = c.hold >= Hold::ReadOnlyFolder;
    const int expectCredits = c.hold == Hold::ReadOnlyFolderWithLog ? 123457 : 123456;
    const auto body = [&] {
      sqlite3* other = nullptr;
      if (folder) {
        ASSERT_EQ(::chmod(dir.c_str(), c.hold == Hold::ClosedFolder ? 0 : 0555), 0);
      } else {
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        if (c.hold == Hold::WalExclusiveLocking) sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
        if (c.hold == Hold::WalExclusiveLocking) {
          ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
        }
      }
      const auto release = [&] {
        if (folder) {
          ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        }
        if (other) sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
      };

      PreferenceStore::Options quick;
      quick.busyTimeoutMs = 20;
      PreferenceStore store(file, &log, quick);
      EXPECT_EQ(store.status(), c.atStart);
      EXPECT_NE(store.problem().find(c.problem), std::string::npos) << store.problem();
      EXPECT_EQ(store.cause(), c.cause);
      EXPECT_TRUE(store.setAside().empty()) << "a busy or closed file is not damaged";
      const bool unread = c.atStart == PreferenceStore::Status::Unread;
      EXPECT_EQ(store.getInt("CreditsTotal", 5000), unread ? 5000 : expectCredits);
      EXPECT_FALSE(store.retryRead() && unread) << "still held";
      store.setInt("LevelChosen", 2);
      EXPECT_TRUE(store.hasUnsavedValues());
      EXPECT_EQ(store.getInt("LevelChosen"), 2) << "play goes on with the value";
      if (c.hold == Hold::WalWriteLock) {
        EXPECT_EQ(store.status(), PreferenceStore::Status::NotWritable);
      }

      release();
      if (unread) {
        EXPECT_TRUE(store.retryRead());
        EXPECT_EQ(store.getInt("CreditsTotal", 5000), expectCredits) << "what the file holds, once read";
      } else {
        store.setInt("ActiveCar", 1);
      }
      EXPECT_FALSE(store.hasUnsavedValues());
      EXPECT_EQ(store.status(), PreferenceStore::Status::Saving);
      PreferenceStore again(file, &log);
      EXPECT_EQ(again.getInt("CreditsTotal", 5000), expectCredits);
      EXPECT_EQ(again.getInt("LevelChosen"), 2) << "a value written before the file was read is saved after";
    };
    if (folder)
      test::asPlainUser(dir, body);
    else
      body();
  }
}

TEST_F(StoreFile, PlayingWithoutSavingLeavesAnUnreadFileAsItWas) {
  makeFile(std::string("PRAGMA journal_mode=DELETE;") + kOurTable + "INSERT INTO prefs VALUES('CreditsTotal', 0, 123456);");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  PreferenceStore store(file, &log);
  ASSERT_EQ(store.status(), PreferenceStore::Status::Unread);
  store.playWithoutSaving();
  EXPECT_EQ(store.status(), PreferenceStore::Status::NotSaving);
  sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.setInt("CreditsTotal", 5000 + 3600);  // a total derived from the stand-in default
  EXPECT_FALSE(store.retryRead());
  EXPECT_EQ(rows("SELECT value FROM prefs WHERE key = 'CreditsTotal'"), std::vector<std::string>{"123456"});
}

using test::commitsInLog;

TEST_F(StoreFile, TheEndOfARaceIsOneCommit) {
  PreferenceStore store(file, &log);
  const int before = commitsInLog(file);
  store.setAll({{"LevelChosen", 2}, {"Level1", 64.05f}, {"CreditsTotal", 8200}});
  EXPECT_EQ(commitsInLog(file), before + 1);
  store.setInt("LevelChosen", 3);
  store.setInt("CreditsTotal", 9000);
  EXPECT_EQ(commitsInLog(file), before + 3) << "single writes commit one by one";
  PreferenceStore again(file, &log);
  EXPECT_FLOAT_EQ(again.getFloat("Level1"), 64.05f);
  EXPECT_EQ(again.getInt("CreditsTotal"), 9000);
}

TEST(Store, TheDefaultFileFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/tmp/wr-xdg", 1);
  std::string error;
  EXPECT_EQ(PreferenceStore::defaultFile(error), std::filesystem::path("/tmp/wr-xdg/worksite-rush/preferences.sqlite"));
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace wr
