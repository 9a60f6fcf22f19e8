#pragma once
// What both run modes set up the same way: the store, the engine on a clock, the registered
// component types, the preferences given on the command line and the first scene.
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "platform/clock.h"
#include "platform/data_dir_lock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"

namespace wr {

class GameSession {
 public:
  // `storeOptions` is for tests that put the store on a file layer of their own.
  GameSession(const AppOptions& options, std::unique_ptr<Clock> clock, PreferenceStore::Options storeOptions = {});
  // Loads the build order and the first scene; false with `error` set when either fails.
  bool start(std::string& error);
  Engine& engine() { return *engine_; }
  PreferenceStore& prefs() { return *prefs_; }
  Clock& clock() { return *clock_; }

 private:
  AppOptions options_;
  std::unique_ptr<DataDirLock> lock_;  // none when there is no data folder
  std::string noDataFolder_;           // why there is no data folder, if there is none
  Log bootLog_;  // the store may speak before the engine exists
  std::vector<LogLine> storeLines_;  // what it said before, kept for the engine's log
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace wr
