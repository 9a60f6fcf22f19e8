#include "app/game_session.h"

#include <cstdlib>

#include "app/asset_location.h"
#include "game/game_components.h"
#include "platform/audio/audio_clip.h"

namespace wr {

GameSession::GameSession(const AppOptions& options, std::unique_ptr<Clock> clock, PreferenceStore::Options storeOptions)
    : options_(options), clock_(std::move(clock)) {
  registerGameComponents();
  // The store speaks before the engine (and its log) exists: its lines wait, then go through it.
  bootLog_.setEcho(false);
  bootLog_.addSink([this](const LogLine& line) {
    if (engine_)
      engine_->log().write(line.level, line.tag, line.text);
    else
      storeLines_.push_back(line);
  });
  const auto file = options_.dataDir.empty() ? PreferenceStore::defaultFile(noDataFolder_)
                                             : PreferenceStore::fileIn(options_.dataDir);
  if (file.empty()) {
    // No folder to keep progress in: the game plays on from memory, and says so at start.
    prefs_ = std::make_unique<PreferenceStore>();
  } else {
    lock_ = std::make_unique<DataDirLock>(file.parent_path());
    // A second game on the same folder leaves the store alone: start() refuses to go on.
    prefs_ = lock_->state() == DataDirLock::State::HeldByOther
                 ? std::make_unique<PreferenceStore>()
                 : std::make_unique<PreferenceStore>(file, &bootLog_, storeOptions);
  }
  for (const PrefSetting& p : options_.prefs) {
    switch (p.kind) {
      case PrefSetting::Kind::Int: prefs_->setInt(p.key, std::atoi(p.value.c_str())); break;
      case PrefSetting::Kind::Float: prefs_->setFloat(p.key, std::strtof(p.value.c_str(), nullptr)); break;
      case PrefSetting::Kind::Text: prefs_->setString(p.key, p.value); break;
    }
  }
  Engine::Options eo;
  eo.assetDir = options_.assetDir.empty() ? defaultAssetDir() : std::filesystem::path(options_.assetDir);
  eo.seed = options_.seed;
  AudioClip::setAssetDir(eo.assetDir);
  engine_ = std::make_unique<Engine>(eo, *prefs_, *clock_);
  // Values that waited for a full or busy file are tried again at every scene change, not only at
  // the next write.
  engine_->addSceneLoadedListener([this](Scene&) { prefs_->saveWaiting(); });
}

bool GameSession::start(std::string& error) {
  // Lines the store wrote while opening reach the engine's log (and so the trace) now.
  for (const LogLine& line : storeLines_) engine_->log().write(line.level, line.tag, line.text);
  storeLines_.clear();
  if (!noDataFolder_.empty())
    engine_->log().warning("Store",
                           "no folder for the player's progress (" + noDataFolder_ + "): nothing is saved in this run");
  if (lock_ && lock_->state() == DataDirLock::State::HeldByOther) {
    error = "Worksite Rush is already running with the data folder " + lock_->file().parent_path().string();
    return false;
  }
  if (!engine_->loadBuildOrder(error)) return false;
  int index = 0;
  if (!options_.startScene.empty()) {
    char* end = nullptr;
    const long n = std::strtol(options_.startScene.c_str(), &end, 10);
    index = (*end == '\0') ? static_cast<int>(n) : engine_->buildIndexOf(options_.startScene);
    if (index < 0 || index >= static_cast<int>(engine_->buildOrder().size())) {
      error = "no scene \"" + options_.startScene + "\" in the build order";
      return false;
    }
  }
  if (!prefs_->setAside().empty())
    engine_->log().warning("Store", "the unreadable store file was kept as " + prefs_->setAside().string());
  const std::string where = prefs_->file().string();
  switch (prefs_->status()) {
    case PreferenceStore::Status::Unread:
      engine_->log().warning("Store", "the store file " + where + " could not be read (" + prefs_->problem() +
                                          "); nothing is written to it until it has been read");
      break;
    case PreferenceStore::Status::NotWritable:
      engine_->log().warning("Store", "the store file " + where + " was read but cannot be written (" +
                                          prefs_->problem() + "); saving is tried again at every write");
      break;
    case PreferenceStore::Status::NotSaving:
      engine_->log().warning("Store", "the store file " + where + " is not saved to in this run (" + prefs_->problem() + ")");
      break;
    default: break;
  }
  if (!engine_->loadSceneNow(index)) {
    error = "the first scene did not load (see the log)";
    return false;
  }
  return true;
}

}  // namespace wr
