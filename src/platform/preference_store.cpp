#include "platform/preference_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/log.h"

namespace wr {

namespace {

constexpr const char* kTag = "Store";
enum Kind { kInt = 0, kFloat = 1, kText = 2 };

// A row's value as the kind it claims, or a reason why it cannot be one.
bool decode(sqlite3_stmt* row, int kind, PreferenceStore::Value& out, std::string& why) {
  const int type = sqlite3_column_type(row, 2);
  switch (kind) {
    case kInt: {
      if (type != SQLITE_INTEGER) break;
      const sqlite3_int64 v = sqlite3_column_int64(row, 2);
      constexpr sqlite3_int64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
      out = static_cast<int>(v < lo ? lo : v > hi ? hi : v);
      return true;
    }
    case kFloat: {
      if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) break;
      const double v = sqlite3_column_double(row, 2);
      if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) {
        why = "not a finite float";
        return false;
      }
      out = static_cast<float>(v);
      return true;
    }
    case kText: {
      if (type != SQLITE_TEXT) break;
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
      out = std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
      return true;
    }
    default: why = "unknown kind " + std::to_string(kind); return false;
  }
  why = "the value does not match its kind";
  return false;
}

}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log* log) : PreferenceStore(file, log, Options{}) {}

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log* log, Options options)
    : log_(log), options_(options), file_(file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  switch (open(file)) {
    case Outcome::Ok: return;
    case Outcome::Damaged: {
      close();
      moveAside(file);
      if (setAside_.empty()) return;  // the damaged file stays where it is; play goes on in memory
      for (const auto& [key, value] : values_) unsaved_.insert(key);
      if (open(file) == Outcome::Ok) {
        flush();
      } else {
        close();
        report("cannot create store file " + file.string() + "; settings will not be kept");
      }
      return;
    }
    case Outcome::Busy:
      report("store file " + file.string() + " is busy (another program holds it); playing on the values read and saving later");
      return;
    case Outcome::Unwritable:
      report("store file " + file.string() + " cannot be written" + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : "") +
             "; values are kept in memory and saved when it can be written");
      return;
  }
}

PreferenceStore::~PreferenceStore() {
  // A game that quits after the disk got room again still saves what waited for it.
  flush();
  close();
}

std::filesystem::path PreferenceStore::defaultFile() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::current_path();
  }
  return fileIn(base / "worksite-rush");
}

PreferenceStore::Outcome PreferenceStore::classify(int code, bool reading) const {
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return Outcome::Ok;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return Outcome::Damaged;
    // Reading a file that this SQLite cannot make sense of ("unsupported file format", a schema
    // it cannot parse): no later attempt will read it either, so it counts as damaged.
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_RANGE: return reading ? Outcome::Damaged : Outcome::Unwritable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Outcome::Busy;
    default: return Outcome::Unwritable;  // a full disk, a read-only folder, an I/O error
  }
}

PreferenceStore::Outcome PreferenceStore::open(const std::filesystem::path& file) {
  const char* vfs = options_.vfsName.empty() ? nullptr : options_.vfsName.c_str();
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
  if (rc != SQLITE_OK) {
    // Perhaps it can still be read (a read-only folder or file).
    close();
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, vfs) == SQLITE_OK) {
      sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
      if (readRows(false) == Outcome::Damaged) return Outcome::Damaged;
    }
    return Outcome::Unwritable;
  }
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  if (const Outcome o = check(); o != Outcome::Ok) {
    if (o == Outcome::Damaged) readRows(false);  // keep what can still be read
    return o;
  }
  const Outcome read = readRows(false);
  if (read != Outcome::Ok) return read;
  return prepare();
}

PreferenceStore::Outcome PreferenceStore::check() {
  // The integrity check reports its findings as rows; a sound file gives the one row "ok". The
  // full check, not the quick one: only it sees an index that disagrees with its table, after
  // which a write of one key updates another's row. The store is a few pages, so it is cheap.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check;", -1, &st, nullptr);
  if (rc != SQLITE_OK) return classify(rc, true);
  bool sound = true;
  std::string finding;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string row = t ? t : "";
    if (row != "ok") {
      sound = false;
      if (finding.empty()) finding = row;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return classify(rc, true);
  if (!sound) {
    report("store file check found damage: " + finding);
    return Outcome::Damaged;
  }

  // Our table, or none yet. A table of another shape is not ours to write into.
  rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs);", -1, &st, nullptr);
  if (rc != SQLITE_OK) return classify(rc, true);
  std::string shape;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    shape += std::string(name ? name : "?") + ":" + std::to_string(sqlite3_column_int(st, 3)) + ":" +
             std::to_string(sqlite3_column_int(st, 5)) + ";";
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return classify(rc, true);
  if (!shape.empty() && shape != "key:1:1;kind:1:0;value:0:0;") {
    report("store file holds a table of another shape (" + shape + ")");
    return Outcome::Damaged;
  }
  return Outcome::Ok;
}

PreferenceStore::Outcome PreferenceStore::readRows(bool onlyMissing) {
  sqlite3_stmt* read = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &read, nullptr);
  if (rc != SQLITE_OK) {
    // No table yet is a new store; anything else says why the file cannot be read.
    const std::string message = sqlite3_errmsg(db_);
    if (message.rfind("no such table", 0) == 0) {
      readAll_ = true;
      return Outcome::Ok;
    }
    return classify(rc, true);
  }
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
    if (!k || sqlite3_column_type(read, 0) != SQLITE_TEXT) {
      report("skipped a stored row without a key");
      continue;
    }
    std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(read, 0)));
    if (onlyMissing && (values_.contains(key) || unsaved_.contains(key))) continue;
    Value value;
    std::string why;
    if (sqlite3_column_type(read, 1) != SQLITE_INTEGER) {
      report("skipped the stored value of \"" + key + "\": it has no kind");
      continue;
    }
    if (!decode(read, sqlite3_column_int(read, 1), value, why)) {
      report("skipped the stored value of \"" + key + "\": " + why);
      continue;
    }
    // A damaged index can show a key twice; the first row read wins.
    values_.emplace(std::move(key), std::move(value));
  }
  sqlite3_finalize(read);
  if (rc != SQLITE_DONE) return classify(rc, true);
  readAll_ = true;
  return Outcome::Ok;
}

PreferenceStore::Outcome PreferenceStore::prepare() {
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
  int rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return classify(rc, false);
  rc = sqlite3_prepare_v2(db_,
                          "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                          -1, &upsert_, nullptr);
  if (rc != SQLITE_OK) return classify(rc, false);
  ready_ = true;
  return Outcome::Ok;
}

void PreferenceStore::moveAside(const std::filesystem::path& file) {
  const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  std::filesystem::path aside = file;
  aside += ".unreadable-" + std::to_string(stamp);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    report("store file " + file.string() + " could not be read and could not be moved aside (" + ec.message() +
           "); playing on the " + std::to_string(values_.size()) + " values read, without saving");
    return;
  }
  setAside_ = aside;
  // The write-ahead log may hold the last commits: it goes with its file.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file, sideAside = aside;
    side += suffix;
    sideAside += suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideAside, ec);
  }
  report("store file " + file.string() + " could not be read; moved to " + setAside_.string() + " and starting with the " +
         std::to_string(values_.size()) + " values that could still be read");
}

void PreferenceStore::close() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  ready_ = false;
}

void PreferenceStore::report(const std::string& message) const {
  if (log_) log_->warning(kTag, message);
}

int PreferenceStore::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float PreferenceStore::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void PreferenceStore::setInt(const std::string& key, int value) { setAll({{key, value}}); }
void PreferenceStore::setFloat(const std::string& key, float value) { setAll({{key, value}}); }
void PreferenceStore::setString(const std::string& key, const std::string& value) { setAll({{key, value}}); }

void PreferenceStore::setAll(std::span<const Entry> entries) {
  for (const Entry& e : entries) remember(e.key, e.value);
  flush();
}

void PreferenceStore::remember(const std::string& key, Value value) {
  values_[key] = std::move(value);
  unsaved_.insert(key);
}

void PreferenceStore::deleteAll() {
  values_.clear();
  unsaved_.clear();
  clearPending_ = true;
  readAll_ = true;  // what the file held before is gone either way
  flush();
}

void PreferenceStore::flush() {
  if (!db_ || !hasUnsavedValues()) return;
  Outcome o = ready_ ? Outcome::Ok : prepare();
  // A store that was busy at start: pick up what it holds under keys this run has not written.
  if (o == Outcome::Ok && !readAll_) o = readRows(true);
  int rc = SQLITE_OK;
  if (o == Outcome::Ok) {
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && clearPending_) rc = sqlite3_exec(db_, "DELETE FROM prefs;", nullptr, nullptr, nullptr);
    for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
      const Value& value = values_.at(*it);
      sqlite3_reset(upsert_);
      sqlite3_bind_text(upsert_, 1, it->c_str(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
      if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert_, 2, kInt);
        sqlite3_bind_int64(upsert_, 3, *i);
      } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(upsert_, 2, kFloat);
        sqlite3_bind_double(upsert_, 3, *f);
      } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_int(upsert_, 2, kText);
        sqlite3_bind_text(upsert_, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      rc = sqlite3_step(upsert_);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      sqlite3_reset(upsert_);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    o = classify(rc, false);
  }

  if (o == Outcome::Ok) {
    unsaved_.clear();
    clearPending_ = false;
    if (lastWrite_ != Outcome::Ok) report("store file is written again");
    lastWrite_ = Outcome::Ok;
    return;
  }
  if (o == Outcome::Damaged && lastWrite_ != Outcome::Damaged) {
    // The file went bad under a running game: every value is in memory, so a fresh file gets them all.
    lastWrite_ = Outcome::Damaged;
    report(std::string("store file became unreadable: ") + sqlite3_errmsg(db_));
    close();
    moveAside(file_);
    if (setAside_.empty()) return;
    for (const auto& [key, value] : values_) unsaved_.insert(key);
    clearPending_ = false;
    if (open(file_) == Outcome::Ok) flush();
    return;
  }
  if (o != lastWrite_) {
    report(o == Outcome::Busy ? "store file is busy; values are kept and saved at the next write"
                              : std::string("store file cannot be written (") + (db_ ? sqlite3_errmsg(db_) : "closed") +
                                    "); values are kept in memory and saved at the next write");
  }
  lastWrite_ = o;
}

}  // namespace wr
