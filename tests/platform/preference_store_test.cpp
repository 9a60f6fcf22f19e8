// The player's store: typed values by key, durable writes, and a damaged file set aside.
#include "platform/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/log.h"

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
};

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
