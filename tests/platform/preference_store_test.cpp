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
#include <functional>

#include "platform/log.h"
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
  EXPECT_EQ(store.getFloat("CreditsTotal", -1), -1) << "another type reads as the default";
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

TEST_F(StoreFile, StoredValuesThatAreNotFiniteNumbersOfTheirKindReadAsDefaults) {
  makeFile(std::string(kOurTable) +
           "INSERT INTO prefs VALUES('CreditsTotal', 0, 'lots'), ('Big', 0, 4294967396), ('Small', 0, -4294967396),"
           "('Huge', 0, 9e999), ('Level1', 1, 1e300), ('Level2', 1, NULL), ('Level3', 1, 61.5), ('Odd', 7, 1),"
           "('Named', 2, 12), ('LevelChosen', 0, 3);");
  PreferenceStore store(file, &log);
  struct Case {
    const char* key;
    int expected;
  };
  for (const Case& c : {Case{"CreditsTotal", 5000}, Case{"Big", INT_MAX}, Case{"Small", INT_MIN}, Case{"Huge", 5000},
                        Case{"Odd", 5000}, Case{"LevelChosen", 3}})
    EXPECT_EQ(store.getInt(c.key, 5000), c.expected) << c.key;
  EXPECT_EQ(store.getFloat("Level1", 0), 0) << "beyond float range";
  EXPECT_EQ(store.getFloat("Level2", 0), 0) << "a NaN is stored as NULL";
  EXPECT_FLOAT_EQ(store.getFloat("Level3", 0), 61.5f);
  EXPECT_EQ(store.getString("Named", "-"), "-");
  EXPECT_TRUE(store.setAside().empty()) << "a sound file with odd values is kept";
  EXPECT_TRUE(logged("skipped the stored value of \"CreditsTotal\""));
}

TEST_F(StoreFile, AFileThatIsNotOursOrDamagedIsSetAsideKeepingEveryRowThatCanBeRead) {
  struct Case {
    const char* name;
    std::function<void()> make;
    int credits = 9100;  // what can still be read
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

TEST_F(StoreFile, ABusyStoreIsLeftAloneAndItsWritesGetThroughOnceItIsFree) {
  for (const char* mode : {"WAL", "DELETE"}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove_all(dir);
    lines.clear();
    makeFile(std::string("PRAGMA journal_mode=") + mode + ";" + kOurTable + "INSERT INTO prefs VALUES('CreditsTotal', 0, 9100);");
    // Another program holds the file's write lock (in rollback mode that keeps readers out too).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    PreferenceStore::Options quick;
    quick.busyTimeoutMs = 20;
    PreferenceStore store(file, &log, quick);
    EXPECT_TRUE(store.setAside().empty()) << "a busy file is not damaged";
    store.setInt("LevelChosen", 2);
    EXPECT_TRUE(store.hasUnsavedValues());
    EXPECT_TRUE(logged("busy"));
    EXPECT_EQ(store.getInt("LevelChosen"), 2) << "play goes on with the value";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store.setInt("ActiveCar", 1);
    EXPECT_FALSE(store.hasUnsavedValues());
    EXPECT_EQ(store.getInt("CreditsTotal", 5000), 9100) << "what the file held is picked up once it can be read";
    PreferenceStore again(file, &log);
    EXPECT_EQ(again.getInt("CreditsTotal", 5000), 9100);
    EXPECT_EQ(again.getInt("LevelChosen"), 2);
    EXPECT_EQ(again.getInt("ActiveCar"), 1);
  }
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
  EXPECT_EQ(PreferenceStore::defaultFile(), std::filesystem::path("/tmp/wr-xdg/worksite-rush/preferences.sqlite"));
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace wr
