#pragma once
// The player's persistent key-value store: integers, floats and texts under case-sensitive keys.
// Backed by SQLite in write-ahead mode with full synchronous commits, so a value is on disk when
// a write returns and a crash never leaves a torn store. A store file that cannot be read is
// moved aside (kept for inspection), logged, and play goes on with an empty store.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace wr {

class Log;

class PreferenceStore {
 public:
  // An in-memory store (nothing persists); used where no data folder is wanted.
  PreferenceStore();
  // Opens (or creates) the store file in `file`'s folder, creating folders as needed.
  PreferenceStore(const std::filesystem::path& file, Log* log);
  PreferenceStore(const PreferenceStore&) = delete;
  ~PreferenceStore();

  // The default location: $XDG_DATA_HOME/worksite-rush/preferences.sqlite, else ~/.local/share/...
  static std::filesystem::path defaultFile();
  static std::filesystem::path fileIn(const std::filesystem::path& dataDir) { return dataDir / "preferences.sqlite"; }

  // A missing key, or one holding another type, reads as the default.
  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  bool hasKey(const std::string& key) const { return values_.contains(key); }

  // Writing a key with a different type replaces the old value.
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);
  void deleteAll();

  // Where the unreadable file was moved, if that happened when opening.
  const std::filesystem::path& setAside() const { return setAside_; }
  bool persistent() const { return db_ != nullptr; }

 private:
  using Value = std::variant<int, float, std::string>;
  bool open(const std::filesystem::path& file);
  void close();
  void write(const std::string& key, const Value& value);
  void report(const std::string& message) const;

  Log* log_ = nullptr;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::filesystem::path setAside_;
};

}  // namespace wr
