#pragma once
// The player's persistent key-value store: integers, floats and texts under case-sensitive keys.
// Backed by SQLite in write-ahead mode with full synchronous commits, so a value is on disk when
// a write returns and a crash never leaves a torn store.
//
// What happens to a store file that is not in order, so that progress is never thrown away:
//  - damaged (SQLite reports it as not a database, as malformed, or its check finds faults), not
//    our schema, or a file that has pages but has lost its table (also what a write-ahead log of
//    another database does to it): every row that can still be read is kept (a lost table's rows
//    from the main file, without the log), the file is moved aside (kept for inspection as
//    "<file>.unreadable-<stamp>", a foreign log as "<that>.foreign-wal"), and a fresh file starts
//    with the rows kept;
//  - read but not writable (a read-only folder, a full disk, a lock taken after it was read): play
//    goes on with the values read, and every later write retries the values still waiting, until
//    one gets through. A read-only folder is read without the log's shared index when the file
//    has no log beside it;
//  - not read (busy, an unreadable folder, no space to read a write-ahead file): the file is left
//    alone and nothing reaches it until a retryRead() has read it, or for the rest of the run after
//    playWithoutSaving(). A value that stood in for an unread one is never saved over the file.
//    Opening waits for another program's lock for at most 0.1 s: the boot screen waits longer,
//    frame by frame.
// Values of another type are converted where nothing is lost (an integral REAL or a numeric text
// for an integer reader; an integer a float holds exactly or a numeric text for a float reader).
// A row that cannot be read as its kind (an unknown kind, a value that is not a finite number of
// its kind, an integer beyond 32 bits, a double a float cannot hold) reads as the caller's default
// (beyond 32 bits: clamped), and is copied to the table "prefs_kept_aside" (key, kind, value,
// reason) in the same commit that first writes over it.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <system_error>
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
    // How long a write waits for another process's lock before it gives up (opening waits at most
    // 0.1 s of it, trying again later waits not at all).
    int busyTimeoutMs = 2000;
    // The SQLite file layer to open the file through, by its registered name; empty: SQLite's default.
    std::string vfsName;
  };
  // What the store can do with its file.
  enum class Status {
    Saving,       // read, and written at every write
    NotWritable,  // read, but the last attempt to write it failed: writes wait and are retried
    Unread,       // could not be read: nothing is written to it (see retryRead)
    NotSaving,    // could not be read and the player plays without saving: nothing is written to it
    InMemory,     // no file at all
  };

  // An in-memory store (nothing persists); used where no data folder is wanted.
  PreferenceStore();
  // Opens (or creates) the store file in `file`'s folder, creating folders as needed.
  PreferenceStore(const std::filesystem::path& file, Log* log);
  PreferenceStore(const std::filesystem::path& file, Log* log, Options options);
  PreferenceStore(const PreferenceStore&) = delete;
  ~PreferenceStore();

  // The default location: preferences.sqlite in the game's data folder (gameDataFolder); empty,
  // with `error` set, when the system names none.
  static std::filesystem::path defaultFile(std::string& error);
  static std::filesystem::path fileIn(const std::filesystem::path& dataDir) { return dataDir / "preferences.sqlite"; }

  // A missing key, or one holding another type that does not convert without loss, reads as the default.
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
  bool persistent() const { return status() == Status::Saving || status() == Status::NotWritable; }
  Status status() const;
  // Why the file could not be read or written, in SQLite's or the system's words ("" when it can).
  const std::string& problem() const { return problem_; }
  // The same, sorted for a message to the player.
  enum class Cause { None, Busy, NoSpace, NoAccess, Other };
  Cause cause() const;
  const std::filesystem::path& file() const { return file_; }
  // An unread store tries once more, without waiting for a lock; true once the file has been read
  // (the values written meanwhile win over the file's and are then saved).
  bool retryRead();
  // An unread store stays unread: the run goes on in memory and nothing reaches the file.
  void playWithoutSaving();
  // Values written in memory that the file does not hold yet (it was busy or not writable).
  bool hasUnsavedValues() const { return !unsaved_.empty() || clearPending_; }
  // Tries once more to write the values waiting for the file (a disk with room again, a lock let
  // go), as every write and the end of the store do.
  void saveWaiting() { flush(); }
  // Writes what waits and folds the write-ahead log into the main file, so that the main file
  // alone holds every value: for an app the system may end while it is in the background.
  void saveAll();

 private:
  enum class Outcome { Ok, Damaged, Busy, Unwritable };
  const char* vfs() const { return options_.vfsName.empty() ? nullptr : options_.vfsName.c_str(); }
  enum class Opened { Ready, ReadOnly, Unread, Damaged };
  // `waitMs`: how long to wait for another program's lock while reading.
  Opened open(const std::filesystem::path& file, int waitMs);
  // Reads the main file alone, read-only: after the writable connection could not read it (then
  // only when it has no log beside it), or to find a lost table's rows (`ignoreLog`).
  Opened readWithoutLog(const std::filesystem::path& file, bool ignoreLog);
  void openDamaged();
  Outcome prepare();
  Outcome readRows();
  Outcome check();
  // Copies the rows of the unsaved keys that the file holds but could not be read aside.
  int keepAside(bool everything);
  void moveAside(const std::filesystem::path& file);
  void close();
  void remember(const std::string& key, Value value);
  // Writes the unsaved values in one transaction; keeps them unsaved when that fails.
  void flush();
  // What an SQLite result code says of the file; `reading`: it came from reading the file.
  Outcome classify(int code, bool reading) const;
  void report(const std::string& message) const;
  // Keeps the connection's error (or `code`'s, when the connection has none) as the problem.
  void noteProblem(int code = 1 /* SQLITE_ERROR */);
  void noteProblem(const std::error_code& ec);

  Log* log_ = nullptr;
  Options options_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool ready_ = false;          // the schema is in place and the upsert prepared
  bool readAll_ = false;        // every row of the file has been read (or there is no file)
  bool notSaving_ = false;      // the player chose to play on without the unread file
  bool tableLost_ = false;      // the check found pages but not our table
  bool foreignLog_ = false;     // ... and the main file alone still holds it: the log is another's
  bool clearPending_ = false;   // a delete-all waits to reach the file
  Outcome lastWrite_ = Outcome::Ok;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> unsaved_;
  std::map<std::string, std::string, std::less<>> unreadable_;  // key -> why its stored row was not read as stored
  std::filesystem::path setAside_;
  std::string problem_;
  int problemCode_ = 0;  // SQLite's extended result code, or minus the system's errno
};

}  // namespace wr
