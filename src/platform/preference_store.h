#pragma once
// The player's persistent key-value store: integers, floats and texts under case-sensitive keys.
// Backed by SQLite in write-ahead mode with full synchronous commits, so a value is on disk when
// a write returns and a crash never leaves a torn store.
//
// What happens to a store file that is not in order, so that progress is never thrown away:
//  - damaged (SQLite reports it as not a database, as malformed, or its check finds faults) or
//    not our schema: every row that can still be read is kept, the file is moved aside (kept for
//    inspection as "<file>.unreadable-<stamp>"), and a fresh file starts with the rows kept;
//  - busy (another process holds a lock past the busy time-out), or not writable (a full disk, a
//    read-only folder): the file is left as it is, play goes on with the values read, and every
//    later write retries the values still waiting, until one gets through.
// Rows that cannot be read (no key, an unknown kind, a value that is not a finite number of its
// kind) are skipped with a log line, so they read as the caller's default.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace wr {

class Log;

class PreferenceStore {
 public:
  using Value = std::variant<int, float, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };
  struct Options {
    // How long one statement waits for another process's lock before it gives up.
    int busyTimeoutMs = 2000;
    // The SQLite file layer to open the file through, by its registered name; empty: SQLite's default.
    std::string vfsName;
  };

  // An in-memory store (nothing persists); used where no data folder is wanted.
  PreferenceStore();
  // Opens (or creates) the store file in `file`'s folder, creating folders as needed.
  PreferenceStore(const std::filesystem::path& file, Log* log);
  PreferenceStore(const std::filesystem::path& file, Log* log, Options options);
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
  // Writes every entry in one commit: after a crash either all of them are on disk or none.
  void setAll(std::span<const Entry> entries);
  void setAll(std::initializer_list<Entry> entries) { setAll(std::span<const Entry>(entries.begin(), entries.size())); }
  void deleteAll();

  // Where the damaged file was moved, if that happened when opening.
  const std::filesystem::path& setAside() const { return setAside_; }
  bool persistent() const { return db_ != nullptr; }
  // Values written in memory that the file does not hold yet (it was busy or not writable).
  bool hasUnsavedValues() const { return !unsaved_.empty() || clearPending_; }
  // Tries once more to write the values waiting for the file (a disk with room again, a lock let
  // go), as every write and the end of the store do.
  void saveWaiting() { flush(); }

 private:
  enum class Outcome { Ok, Damaged, Busy, Unwritable };
  Outcome open(const std::filesystem::path& file);
  Outcome prepare();
  Outcome readRows(bool onlyMissing);
  Outcome check();
  void moveAside(const std::filesystem::path& file);
  void close();
  void remember(const std::string& key, Value value);
  // Writes the unsaved values in one transaction; keeps them unsaved when that fails.
  void flush();
  // What an SQLite result code says of the file; `reading`: it came from reading the file.
  Outcome classify(int code, bool reading) const;
  void report(const std::string& message) const;

  Log* log_ = nullptr;
  Options options_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool ready_ = false;          // the schema is in place and the upsert prepared
  bool readAll_ = false;        // every row of the file has been read
  bool clearPending_ = false;   // a delete-all waits to reach the file
  Outcome lastWrite_ = Outcome::Ok;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> unsaved_;
  std::filesystem::path setAside_;
};

}  // namespace wr
