// A killed game still leaves the kernel to write what it was given; a power cut does not. Whole
// races and purchases play on a store under the power-cut file layer, and after every step of
// the store's I/O (each write, sync, folder sync, file created or deleted) the power is cut: the
// files keep what was synced and a random part of the rest, some sectors torn. The game's store
// then opens what the cut left, and:
//  - it is never damaged (nothing set aside, nothing reported, the file's own check is clean);
//  - it holds exactly what the last save that had returned left, or what a commit written since
//    left, never less and never a mix;
//  - a race's results and a purchase's four keys are there together or not at all.
// Each round starts on the store one of the last round's cuts (or its end) left.
//
// WR_POWER_CUT_POINTS sets how many cut points to check at least (default 40: a race and a
// purchase), WR_POWER_CUT_SEED the draw.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/preference_store.h"
#include "support/power_cut_vfs.h"
#include "support/store_round.h"

namespace wr::test {
namespace {

namespace fs = std::filesystem;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// A store's rows as text ("kind value" by key), read straight from the file.
using Rows = std::map<std::string, std::string>;

std::string text(sqlite3_stmt* st, int column) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
  return t ? t : "";
}

// The file's own check and its rows; false with `problem` when the file is not whole. A folder
// without a store, or a store without its table, holds no rows.
bool readRows(const fs::path& file, Rows& rows, std::string& problem) {
  rows.clear();
  if (!fs::exists(file)) return true;
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  if (ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    if (text(st, 0) != "ok") problem = "integrity check: " + text(st, 0);
  } else {
    problem = std::string("cannot check: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  st = nullptr;
  ok = problem.empty();
  if (ok && sqlite3_prepare_v2(db, "SELECT key, kind, quote(value) FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rows[text(st, 0)] = text(st, 1) + " " + text(st, 2);
    if (rc != SQLITE_DONE) problem = std::string("reading the rows: ") + sqlite3_errmsg(db);
  } else if (ok && std::string(sqlite3_errmsg(db)).rfind("no such table", 0) != 0) {
    problem = std::string("reading the rows: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return problem.empty();
}

int intOf(const Rows& rows, const std::string& key, int fallback) {
  auto it = rows.find(key);
  if (it == rows.end()) return fallback;
  return std::atoi(it->second.c_str() + it->second.find(' ') + 1);
}

std::string describe(const Rows& rows) {
  std::string s;
  for (const auto& [key, value] : rows) s += key + "=" + value + " ";
  return s.empty() ? "(no rows)" : s;
}

using Round = StoreRound;
constexpr int kVehicles = 5;       // in the garage, vehicle 1 owned from the start
constexpr int kDearest = 12000;  // the dearest vehicle's price

struct Figures {
  int cuts = 0, races = 0, purchases = 0;
  int lastDurable = 0, underWay = 0;  // the last returned save's state, or a later commit's
  int noStore = 0;                    // the cut left no store file at all (nothing durable yet)
  int damaged = 0, lost = 0, torn = 0;
  int racesWon = 0, bought = 0;       // rounds whose results were durable at their end
};

class PowerCuts : public ::testing::TestWithParam<bool> {};

TEST_P(PowerCuts, NeverDamageTheStoreNorLoseADurableSaveNorSplitARaceOrAPurchase) {
  const bool powerSafe = GetParam();
  const int wanted = envInt("WR_POWER_CUT_POINTS", 40);
  const auto seed = static_cast<std::uint64_t>(envInt("WR_POWER_CUT_SEED", 29));
  std::mt19937_64 draw(seed);
  const fs::path base =
      fs::temp_directory_path() / ("wr-power-cut-" + std::to_string(::getpid()) + (powerSafe ? "-psow" : ""));
  const fs::path live = base / "live", scratch = base / "after-cut";
  const fs::path liveFile = PreferenceStore::fileIn(live), scratchFile = PreferenceStore::fileIn(scratch);
  fs::remove_all(base);
  fs::create_directories(live);
  const auto wallStart = std::chrono::steady_clock::now();

  Figures fig;
  DiskImage next;  // the store the next round starts on (empty: a first start)
  for (int roundNo = 0; fig.cuts < wanted || roundNo < 2; ++roundNo) {
    // The first round is a purchase on a first start: the store is made under the cuts.
    const Round round = roundNo % 2 == 0 ? Round::Purchase : Round::Race;
    PowerCutVfs::restore(next, live);
    // Every race is of level 1, so that a won race shows as the level going on to 2.
    Rows start;
    std::string problem;
    ASSERT_TRUE(readRows(liveFile, start, problem)) << problem;
    int vehicle = 2;
    while (intOf(start, "OwnedCarNumber" + std::to_string(vehicle), 0) == 1) ++vehicle;
    if (round == Round::Race || fs::exists(liveFile)) {
      PreferenceStore store(liveFile, nullptr);
      if (round == Round::Race) store.setInt("LevelChosen", 1);
      // Purchases go on: once every vehicle is owned the garage is sold back, and the player
      // always has the dearest one's price.
      if (round == Round::Purchase && vehicle > kVehicles) {
        vehicle = 2;
        for (int v = 2; v <= kVehicles; ++v) store.setInt("OwnedCarNumber" + std::to_string(v), 0);
        store.setAll({{"CarsInPossession", 1}, {"ActiveCar", 0}});
      }
      // The garage opens on the vehicle chosen last: on the first one, the taps count from it.
      if (round == Round::Purchase)
        store.setAll({{"CreditsTotal", std::max(store.getInt("CreditsTotal", 5000), kDearest)}, {"ActiveCar", 0}});
    }
    ASSERT_TRUE(readRows(liveFile, start, problem)) << problem;
    const int credits = intOf(start, "CreditsTotal", 5000), cars = intOf(start, "CarsInPossession", 1);

    // The round, with a cut after every step, what the system showed after it, and the steps
    // by which the game's saves had returned (the end of each frame that saved).
    PowerCutVfs::Options vo;
    vo.seed = draw();
    vo.powerSafeOverwrite = powerSafe;
    std::vector<std::pair<std::uint64_t, DiskImage>> cuts, shown;
    std::vector<std::uint64_t> saved;
    {
      PowerCutVfs vfs(vo);
      vfs.onStep([&](const PowerCutVfs::Step& s) {
        cuts.emplace_back(s.number, vfs.cutNow(liveFile));
        shown.emplace_back(s.number, vfs.written(liveFile));
      });
      playStoreRound(round, live, vfs.name(), vehicle, [&](PreferenceStore& store, double, bool) {
        EXPECT_FALSE(store.hasUnsavedValues()) << "every save gets through";
        if (vfs.steps() > (saved.empty() ? 0 : saved.back())) saved.push_back(vfs.steps());
      });
      vfs.onStep(nullptr);
      next = vfs.written(liveFile);
    }
    if (HasFatalFailure()) return;
    (round == Round::Race ? fig.races : fig.purchases)++;

    // The states the store went through, in order from the one the round started on, and which
    // of them the system showed after each step.
    std::vector<Rows> states{start};
    std::vector<std::size_t> stateAfter(shown.size() + 1, 0);  // by step
    for (const auto& [step, image] : shown) {
      PowerCutVfs::restore(image, scratch);
      Rows rows;
      ASSERT_TRUE(readRows(scratchFile, rows, problem))
          << "what the system showed after step " << step << ": " << problem;
      if (rows != states.back()) states.push_back(std::move(rows));
      stateAfter[step] = states.size() - 1;
    }
    Rows end;
    PowerCutVfs::restore(next, scratch);
    ASSERT_TRUE(readRows(scratchFile, end, problem)) << problem;
    if (round == Round::Race && intOf(end, "LevelChosen", 0) == 2) ++fig.racesWon;
    if (round == Round::Purchase && intOf(end, "CarsInPossession", 1) == cars + 1) ++fig.bought;

    std::size_t promised = 0;  // the state the last returned save left, as of the cut's step
    auto nextSave = saved.begin();
    for (const auto& [step, image] : cuts) {
      while (nextSave != saved.end() && *nextSave <= step) promised = stateAfter[*nextSave++];
      ++fig.cuts;
      const std::string where = std::string(round == Round::Race ? "race" : "purchase") + " of round " +
                                std::to_string(roundNo) + ", cut after step " + std::to_string(step);
      PowerCutVfs::restore(image, scratch);
      if (!fs::exists(scratchFile)) ++fig.noStore;

      // The game opens what the cut left.
      Log log;
      log.setEcho(false);
      std::vector<std::string> said;
      log.addSink([&](const LogLine& line) { said.push_back(line.text); });
      int gameCredits = 0, gameLevel = 0;
      std::string setAside;
      {
        PreferenceStore store(scratchFile, &log);
        setAside = store.setAside().string();
        gameCredits = store.getInt("CreditsTotal", 5000);
        gameLevel = store.getInt("LevelChosen", 0);
      }
      Rows rows;
      problem.clear();
      if (!setAside.empty() || !said.empty() || !readRows(scratchFile, rows, problem)) {
        ++fig.damaged;
        ADD_FAILURE() << where << ": the store is damaged: " << problem << (said.empty() ? "" : said.front());
        continue;
      }
      // The state of the last save that returned, or of a commit written since.
      std::size_t held = promised;
      while (held <= stateAfter[step] && rows != states[held]) ++held;
      if (held == promised) {
        ++fig.lastDurable;
      } else if (held <= stateAfter[step]) {
        ++fig.underWay;
      } else {
        ++fig.lost;
        ADD_FAILURE() << where << ": the store holds " << describe(rows) << "\nbut a save that had returned left "
                      << describe(states[promised]);
        continue;
      }
      EXPECT_EQ(gameCredits, intOf(rows, "CreditsTotal", 5000)) << where;
      EXPECT_EQ(gameLevel, intOf(rows, "LevelChosen", 0)) << where;

      // One race's results, or one purchase, together or not at all.
      const int nowCredits = intOf(rows, "CreditsTotal", 5000);
      bool whole = true;
      if (round == Round::Race) {
        const bool advanced = intOf(rows, "LevelChosen", 0) == 2;
        whole = advanced == (nowCredits > credits) && (advanced || rows.count("Level1") == start.count("Level1"));
      } else {
        const bool owned = intOf(rows, "OwnedCarNumber" + std::to_string(vehicle), 0) == 1;
        whole = owned == (nowCredits < credits) && owned == (intOf(rows, "CarsInPossession", 1) == cars + 1);
      }
      if (!whole) {
        ++fig.torn;
        ADD_FAILURE() << where << ": half of it stored: " << describe(rows) << "\nit started from " << describe(start);
      }
    }
    // The next round starts on what a cut left, or on the round's end.
    if (!cuts.empty() && std::uniform_int_distribution<int>(0, 1)(draw) == 0)
      next = cuts[std::uniform_int_distribution<std::size_t>(0, cuts.size() - 1)(draw)].second;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("power cuts (%s): %d cut points over %d races (%d stored a win) and %d purchases (%d bought); "
              "the last durable state %d, the commit under way %d, no store file yet %d; damaged %d, lost %d, "
              "torn %d; %.1f s\n",
              powerSafe ? "power-safe overwrite" : "sectors may fill with noise", fig.cuts, fig.races, fig.racesWon,
              fig.purchases, fig.bought, fig.lastDurable, fig.underWay, fig.noStore, fig.damaged, fig.lost, fig.torn,
              wall);
  RecordProperty("cuts", fig.cuts);
  EXPECT_GT(fig.racesWon, 0) << "a race must store its results for its cuts to mean anything";
  EXPECT_GT(fig.bought, 0) << "a purchase must go through for its cuts to mean anything";
  EXPECT_GT(fig.underWay, 0) << "some cuts land while a commit is under way and keep it";
  fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Devices, PowerCuts, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "PowerSafeOverwrite" : "NoisySectors");
                         });

}  // namespace
}  // namespace wr::test
