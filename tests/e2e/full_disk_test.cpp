// A full disk under a whole race, on the test file layer's full-disk mode: a store holding 123456
// credits never ends a race holding fewer, and what the race saved while the disk was full reaches
// the file once there is room again: at the next change of scene, or when the game quits.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/preference_store.h"
#include "support/power_cut_vfs.h"
#include "support/store_round.h"

namespace wr::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStoredCredits = 123456;

struct FullDisk {
  const char* name;
  enum class Fills { AtBoot, DuringTheRace } fills;
  bool bySize;          // a write past the room left fails; otherwise every write fails
  double freedAfter;    // real seconds after the start, or after the race is decided when negative
  bool savedLater;      // what the race saved reaches the file (not when the store was never read)
  bool toTheMenu;       // the player goes back to the main menu after the disk has room, and plays on there
  const char* waitsFor; // the change this row needs before it can pass, or nullptr
};

void PrintTo(const FullDisk& row, std::ostream* out) { *out << row.name; }

class FullDiskRace : public ::testing::TestWithParam<FullDisk> {};

// The credits in the file, read with SQLite's own layer.
std::optional<int> storedCredits(const fs::path& file) {
  sqlite3* db = nullptr;
  std::optional<int> credits;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'CreditsTotal'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    credits = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return credits;
}

TEST_P(FullDiskRace, NeverLeavesFewerCreditsAndSavesOnceThereIsRoom) {
  const FullDisk& row = GetParam();
  if (row.waitsFor) GTEST_SKIP() << row.waitsFor;
  const fs::path dir = fs::temp_directory_path() / ("wr-full-disk-" + std::to_string(::getpid()) + "-" + row.name);
  const fs::path file = PreferenceStore::fileIn(dir);
  fs::remove_all(dir);
  {
    PreferenceStore store(file, nullptr);
    store.setAll({{"CreditsTotal", kStoredCredits}, {"LevelChosen", 1}, {"CarsInPossession", 1}});
  }

  PowerCutVfs vfs({});
  // Room for one more page of the log and its frame header: a commit of several pages stops half-way.
  auto fill = [&] { row.bySize ? vfs.setRoomLeft(4096 + 24) : vfs.setFull(true); };
  auto free = [&] {
    vfs.setFull(false);
    vfs.setRoomLeft(std::nullopt);
  };
  if (row.fills == FullDisk::Fills::AtBoot) fill();
  bool filled = row.fills == FullDisk::Fills::AtBoot, freed = false;
  double decidedAt = -1;
  int played = 0;
  std::optional<int> beforeQuitting;  // the file's credits at the last frame
  // The end panel's main-menu button, tapped until the panel takes it: from well after the
  // autopilot's race is decided (at about 92 s) and the disk freed a second later.
  std::string taps;
  if (row.toTheMenu)
    for (int t = 102; t < 122; ++t) taps += std::to_string(t) + " tap MainMenuButton\n";
  playStoreRound(
      StoreRound::Race, dir, vfs.name(), 1,
      [&](PreferenceStore& store, double t, bool decided) {
        if (decided && decidedAt < 0) decidedAt = t;
        // Once the race has stored its start: nothing more is written until its end.
        if (!filled && t >= 30) {
          fill();
          filled = true;
        }
        if (!freed && (row.freedAfter >= 0 ? t >= row.freedAfter : decidedAt >= 0 && t >= decidedAt - row.freedAfter)) {
          free();
          freed = true;
        }
        played = store.getInt("CreditsTotal", 5000);
        if (freed) beforeQuitting = storedCredits(file);
      },
      row.toTheMenu ? 25 : 4, taps);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(vfs.refusedWrites(), 0) << "the disk was full when the game wrote";
  EXPECT_TRUE(freed);

  const std::optional<int> credits = storedCredits(file);
  ASSERT_TRUE(credits) << "the file still holds the credits";
  EXPECT_GE(*credits, kStoredCredits) << "never fewer credits than the store held before the race";
  if (row.savedLater) {
    EXPECT_GT(played, kStoredCredits) << "the autopilot wins and is paid";
    EXPECT_EQ(*credits, played) << "what the race saved while the disk was full reached the file";
  }
  if (row.toTheMenu) {
    EXPECT_EQ(beforeQuitting, played) << "the change of scene saved what waited, before the game quit";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, FullDiskRace,
    ::testing::Values(
        FullDisk{"FullAtBootFreedDuringTheRace", FullDisk::Fills::AtBoot, false, 40, false, false, nullptr},
        FullDisk{"FillsDuringTheRaceFreedAfterIt", FullDisk::Fills::DuringTheRace, false, -1, true, false, nullptr},
        FullDisk{"FillsDuringTheRaceFreedBeforeTheMenu", FullDisk::Fills::DuringTheRace, false, -1, true, true,
                 nullptr},
        FullDisk{"RunsOutOfRoomMidCommitFreedAfterIt", FullDisk::Fills::DuringTheRace, true, -1, true, false, nullptr}),
    [](const ::testing::TestParamInfo<FullDisk>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wr::test
