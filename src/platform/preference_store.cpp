#include "platform/preference_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/data_folder.h"
#include "platform/log.h"

namespace wr {

namespace {

constexpr const char* kTag = "Store";
// These numbers are stored in the kind column, so changing one would make existing rows decode as
// another type or not at all.
enum Kind { kInt = 0, kFloat = 1, kText = 2 };

// A text that is a whole finite number and nothing else ("123456", "-2", "61.5", "1e5").
bool numberIn(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool intFrom(double v, int& out) {
  if (!std::isfinite(v) || v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(v);
  return true;
}

bool floatFrom(double v, float& out) {
  if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(v);
  return true;
}

// A row's value as the kind it claims, converted from another SQLite type where nothing is lost.
// False with `why` when it cannot be read; `keep` says why a row that was read must still be kept
// aside before it is written over (the value read is not all the row held).
bool decode(sqlite3_stmt* row, int kind, PreferenceStore::Value& out, std::string& why, std::string& keep) {
  const int type = sqlite3_column_type(row, 2);
  const auto text = [&] {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
    return std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
  };
  switch (kind) {
    case kInt: {
      if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(row, 2);
        constexpr sqlite3_int64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        if (v < lo || v > hi) keep = "beyond a 32-bit integer, read as the nearest one";
        out = static_cast<int>(v < lo ? lo : v > hi ? hi : v);
        return true;
      }
      double d = 0;
      int i = 0;
      if ((type == SQLITE_FLOAT && intFrom(sqlite3_column_double(row, 2), i)) ||
          (type == SQLITE_TEXT && numberIn(text(), d) && intFrom(d, i))) {
        out = i;
        return true;
      }
      why = type == SQLITE_FLOAT ? "not a whole number within 32 bits" : "not a whole number";
      return false;
    }
    case kFloat: {
      double d = 0;
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        d = sqlite3_column_double(row, 2);
      } else if (type != SQLITE_TEXT || !numberIn(text(), d)) {
        why = "not a number";
        return false;
      }
      float f = 0;
      if (!floatFrom(d, f)) {
        why = "not a finite float";
        return false;
      }
      if (static_cast<double>(f) != d) keep = "read as the nearest float";
      out = f;
      return true;
    }
    case kText: {
      if (type == SQLITE_TEXT) {
        out = text();
        return true;
      }
      if (type == SQLITE_INTEGER) {
        out = std::to_string(sqlite3_column_int64(row, 2));
        return true;
      }
      why = "not a text";
      return false;
    }
    default: {
      // A kind this game does not write: the value is read as what SQLite holds, and the row is
      // kept aside, kind and all, before it is written over.
      keep = "unknown kind " + std::to_string(kind);
      if (type == SQLITE_INTEGER) return decode(row, kInt, out, why, keep);
      if (type == SQLITE_FLOAT) return decode(row, kFloat, out, why, keep);
      if (type == SQLITE_TEXT) return decode(row, kText, out, why, keep);
      why = keep;
      return false;
    }
  }
}

// The file as an SQLite URI: every byte but the plainest percent-encoded, so no part of the path
// can be taken for a query parameter.
std::string fileUri(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string path = std::filesystem::absolute(file, ec).string();
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      constexpr const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

std::filesystem::path withSuffix(std::filesystem::path file, const char* suffix) {
  file += suffix;
  return file;
}

}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log* log) : PreferenceStore(file, log, Options{}) {}

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log* log, Options options)
    : log_(log), options_(options), file_(file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // A lock that another program lets go of at once (a checkpoint) is waited for briefly here;
  // a longer one is the boot screen's to wait for, frame by frame.
  switch (open(file, std::min(options_.busyTimeoutMs, 100))) {
    case Opened::Ready: return;
    case Opened::Damaged: openDamaged(); return;
    case Opened::Unread:
      report("store file " + file.string() + " could not be read (" + problem_ +
             "); nothing is written to it until it has been read");
      return;
    case Opened::ReadOnly:
      report("store file " + file.string() + " was read but cannot be written (" + problem_ +
             "); values are kept in memory and saved when it can be written");
      return;
  }
}

PreferenceStore::~PreferenceStore() {
  // A game that quits after the disk got room again still saves what waited for it.
  flush();
  close();
}

void PreferenceStore::saveAll() {
  flush();
  if (!db_ || !persistent()) return;
  // Passive: it takes no lock another program would wait for, and the game holds no readers.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && log_)
    report(std::string("the store's log was not folded into its file: ") + sqlite3_errmsg(db_));
}

std::filesystem::path PreferenceStore::defaultFile(std::string& error) {
  const std::filesystem::path folder = gameDataFolder(error);
  return folder.empty() ? folder : fileIn(folder);
}

PreferenceStore::Outcome PreferenceStore::classify(int code, bool reading) const {
  // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
  // becomes 5, SQLITE_BUSY.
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
    // The same codes during a write count as Unwritable, so that a failed statement does not get a
    // readable file moved aside.
    case SQLITE_RANGE: return reading ? Outcome::Damaged : Outcome::Unwritable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Outcome::Busy;
    default: return Outcome::Unwritable;  // a full disk, a read-only folder, an I/O error
  }
}

PreferenceStore::Opened PreferenceStore::open(const std::filesystem::path& file, int waitMs) {
  tableLost_ = foreignLog_ = false;
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs());
  if (rc == SQLITE_OK) {
    // Until the file is known to be ours, closing must not fold its log into it: a log of
    // another database would overwrite the very pages that still hold the player's rows.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, waitMs);
    Outcome o = check();
    if (o == Outcome::Ok) o = readRows();
    if (o == Outcome::Ok) {
      sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      const bool ready = prepare() == Outcome::Ok;
      if (!ready) noteProblem();
      sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
      return ready ? Opened::Ready : Opened::ReadOnly;
    }
    if (o == Outcome::Damaged) {
      readRows();  // keep what can still be read
      if (tableLost_) {
        // The rows may still be in the main file, and the log beside it another database's.
        close();
        tableLost_ = false;
        if (readWithoutLog(file, true) == Opened::ReadOnly && !tableLost_) foreignLog_ = true;
        tableLost_ = true;
      }
      return Opened::Damaged;
    }
    noteProblem();
    close();
    if (o == Outcome::Busy) return Opened::Unread;
  } else {
    noteProblem(rc);
    close();
  }
  const std::string writable = problem_;
  const int writableCode = problemCode_;
  const Opened read = readWithoutLog(file, false);
  if (read == Opened::ReadOnly) {  // why it cannot be written
    problem_ = writable;
    problemCode_ = writableCode;
  }
  return read;
}

PreferenceStore::Opened PreferenceStore::readWithoutLog(const std::filesystem::path& file, bool ignoreLog) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    readAll_ = true;  // nothing to read: a new store that cannot be made yet
    return Opened::ReadOnly;
  }
  if (ec) {
    noteProblem(ec);
    return Opened::Unread;
  }
  // Without the log's shared index a log cannot be read, and its commits are the newest values.
  const auto wal = withSuffix(file, "-wal");
  const auto walStatus = std::filesystem::status(wal, ec);
  if (!ignoreLog && walStatus.type() != std::filesystem::file_type::not_found) {
    if (ec || std::filesystem::file_size(wal, ec) != 0 || ec) return Opened::Unread;
  }
  const int rc = sqlite3_open_v2((fileUri(file) + "?mode=ro&immutable=1").c_str(), &db_,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs());
  Outcome o = rc == SQLITE_OK ? check() : classify(rc, true);
  if (o == Outcome::Ok) o = readRows();
  if (o == Outcome::Damaged) readRows();
  if (o != Outcome::Ok) noteProblem(rc);
  close();
  return o == Outcome::Ok ? Opened::ReadOnly : o == Outcome::Damaged ? Opened::Damaged : Opened::Unread;
}

void PreferenceStore::openDamaged() {
  close();
  moveAside(file_);
  if (setAside_.empty()) {
    notSaving_ = true;  // the damaged file stays where it is; play goes on in memory
    return;
  }
  readAll_ = true;
  unreadable_.clear();  // their rows are in the file set aside
  for (const auto& [key, value] : values_) unsaved_.insert(key);
  const Opened o = open(file_, 0);
  readAll_ = true;  // a fresh file: every value there is to keep is in memory
  if (o == Opened::Ready) {
    flush();
  } else {
    report("cannot create a fresh store file " + file_.string() + " (" + problem_ +
           "); values are kept in memory and saved when it can be written");
  }
}

PreferenceStore::Status PreferenceStore::status() const {
  if (file_.empty()) return Status::InMemory;
  if (notSaving_) return Status::NotSaving;
  if (!readAll_) return Status::Unread;
  return ready_ && lastWrite_ == Outcome::Ok ? Status::Saving : Status::NotWritable;
}

bool PreferenceStore::retryRead() {
  if (status() != Status::Unread) return readAll_;
  close();
  switch (open(file_, 0)) {
    case Opened::Unread: return false;
    case Opened::Damaged: openDamaged(); return true;
    case Opened::Ready:
      report("store file " + file_.string() + " is read now");
      flush();
      return true;
    case Opened::ReadOnly:
      report("store file " + file_.string() + " is read now but cannot be written (" + problem_ +
             "); values are kept in memory and saved when it can be written");
      return true;
  }
  return false;
}

void PreferenceStore::playWithoutSaving() {
  if (status() != Status::Unread) return;
  close();
  notSaving_ = true;
  report("playing without saving: nothing is written to " + file_.string() + " in this run");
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
  if (!shape.empty()) return Outcome::Ok;
  // No table. A new file has at most its first page: switching a new file to the write-ahead log
  // writes that page in a commit of its own, before the table's, and the power may go between
  // the two. A file with more pages, or with anything else in its schema, has lost the table (a
  // dropped table, another database's log applied over it) or is another program's.
  const auto count = [&](const char* sql, sqlite3_int64& out) {
    int r = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (r != SQLITE_OK) return r;
    r = sqlite3_step(st);
    out = r == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return r == SQLITE_ROW ? SQLITE_OK : r;
  };
  sqlite3_int64 pages = 0, schemaEntries = 0;
  if ((rc = count("PRAGMA page_count;", pages)) != SQLITE_OK) return classify(rc, true);
  if ((rc = count("SELECT count(*) FROM sqlite_master;", schemaEntries)) != SQLITE_OK) return classify(rc, true);
  if (pages > 1 || schemaEntries > 0) {
    tableLost_ = true;
    report("store file has " + std::to_string(pages) + " pages but no table of values");
    return Outcome::Damaged;
  }
  return Outcome::Ok;
}

PreferenceStore::Outcome PreferenceStore::readRows() {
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
    Value value;
    std::string why, keep;
    const bool known = sqlite3_column_type(read, 1) == SQLITE_INTEGER;
    if (!known) why = "it has no kind";
    if (!known || !decode(read, sqlite3_column_int(read, 1), value, why, keep)) {
      report("the stored value of \"" + key + "\" cannot be read (" + why +
             "); it reads as the default and is kept aside in prefs_kept_aside when written over");
      unreadable_.emplace(key, why);
      continue;
    }
    if (!keep.empty()) {
      report("the stored value of \"" + key + "\" is " + keep + "; the row is kept aside in prefs_kept_aside when written over");
      unreadable_.emplace(key, keep);
    }
    // A damaged index can show a key twice; the first row read wins. So does a value written in
    // this run before the file could be read.
    values_.emplace(std::move(key), std::move(value));
  }
  sqlite3_finalize(read);
  if (rc != SQLITE_DONE) return classify(rc, true);
  readAll_ = true;
  return Outcome::Ok;
}

// Can be run again after a failure, as flush() does, because the setup statements accept a
// database that already has them. The table must exist before the upsert is compiled against it,
// and ON CONFLICT(key) relies on its primary key.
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
    noteProblem(ec);
    report("store file " + file.string() + " could not be read and could not be moved aside (" + ec.message() +
           "); playing on the " + std::to_string(values_.size()) + " values read, without saving");
    return;
  }
  setAside_ = aside;
  // The write-ahead log may hold the last commits: it goes with its file. Another database's log
  // is kept under a name of its own, so that the file set aside opens with the player's rows.
  for (const char* suffix : {"-wal", "-shm"}) {
    const auto side = withSuffix(file, suffix);
    const auto sideAside = withSuffix(aside, foreignLog_ ? (std::string(".foreign") + suffix).c_str() : suffix);
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideAside, ec);
  }
  const std::string what = foreignLog_  ? "its write-ahead log belongs to another database"
                           : tableLost_ ? "its table of values is gone"
                                        : "it is damaged or not a store";
  report("store file " + file.string() + " could not be read (" + what + "); moved to " + setAside_.string() +
         " and starting with the " + std::to_string(values_.size()) + " values that could still be read");
}

void PreferenceStore::close() {
  // The statement goes first, since sqlite3_close refuses to close a connection that still has
  // one. Nulling the pointers lets close() run again, as it does in the destructor.
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  ready_ = false;
}

void PreferenceStore::noteProblem(int code) {
  problemCode_ = db_ && sqlite3_extended_errcode(db_) != SQLITE_OK ? sqlite3_extended_errcode(db_) : code;
  problem_ = db_ && sqlite3_errcode(db_) != SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
}

void PreferenceStore::noteProblem(const std::error_code& ec) {
  problemCode_ = -ec.value();
  problem_ = ec.message();
}

PreferenceStore::Cause PreferenceStore::cause() const {
  if (problem_.empty()) return Cause::None;
  if (problemCode_ < 0) {
    const int error = -problemCode_;
    if (error == ENOSPC || error == EDQUOT) return Cause::NoSpace;
    if (error == EACCES || error == EPERM || error == EROFS) return Cause::NoAccess;
    return Cause::Other;
  }
  switch (problemCode_ & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Cause::Busy;
    case SQLITE_FULL: return Cause::NoSpace;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return Cause::NoAccess;
    default: return Cause::Other;
  }
}

void PreferenceStore::report(const std::string& message) const {
  if (log_) log_->warning(kTag, message);
}

int PreferenceStore::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  int out = fallback;
  double d = 0;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  if (const float* f = std::get_if<float>(&it->second)) return intFrom(*f, out) ? out : fallback;
  const std::string& text = std::get<std::string>(it->second);
  return numberIn(text, d) && intFrom(d, out) ? out : fallback;
}

float PreferenceStore::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const float* v = std::get_if<float>(&it->second)) return *v;
  if (const int* i = std::get_if<int>(&it->second)) {
    // Only an integer a float holds exactly.
    const auto f = static_cast<float>(*i);
    return static_cast<double>(f) == static_cast<double>(*i) ? f : fallback;
  }
  float out = fallback;
  double d = 0;
  return numberIn(std::get<std::string>(it->second), d) && floatFrom(d, out) ? out : fallback;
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

// A key set several times before a successful write is written once, with its latest value.
void PreferenceStore::remember(const std::string& key, Value value) {
  values_[key] = std::move(value);
  unsaved_.insert(key);
}

void PreferenceStore::deleteAll() {
  values_.clear();
  unsaved_.clear();
  clearPending_ = true;
  flush();
}

int PreferenceStore::keepAside(bool everything) {
  bool any = false;
  for (const auto& [key, why] : unreadable_) any = any || everything || unsaved_.contains(key);
  if (!any) return SQLITE_OK;
  int rc = sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS prefs_kept_aside(key TEXT NOT NULL, kind, value, reason TEXT NOT NULL);",
                        nullptr, nullptr, nullptr);
  sqlite3_stmt* copy = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_, "INSERT INTO prefs_kept_aside SELECT key, kind, value, ?2 FROM prefs WHERE key = ?1", -1,
                            &copy, nullptr);
  for (auto it = unreadable_.begin(); rc == SQLITE_OK && it != unreadable_.end(); ++it) {
    if (!everything && !unsaved_.contains(it->first)) continue;
    sqlite3_bind_text(copy, 1, it->first.c_str(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(copy, 2, it->second.c_str(), static_cast<int>(it->second.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(copy);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(copy);
  }
  sqlite3_finalize(copy);
  return rc;
}

void PreferenceStore::flush() {
  if (!hasUnsavedValues()) return;
  // Nothing reaches a file that could not be read: what stands in for its values is not them.
  if (file_.empty() || notSaving_ || !readAll_) return;
  Outcome o = Outcome::Ok;
  if (!db_) {
    // Read without a connection that can write (a read-only folder): try one now.
    const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs());
    if (db_) sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    o = classify(rc, false);
  }
  if (o == Outcome::Ok && !ready_) o = prepare();
  int rc = SQLITE_OK;
  if (o == Outcome::Ok) {
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = keepAside(clearPending_);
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
    if (rc != SQLITE_OK) {
      noteProblem(rc);  // before the rollback clears it
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    o = classify(rc, false);
  } else {
    noteProblem();
  }

  if (o == Outcome::Ok) {
    if (clearPending_) {
      unreadable_.clear();
    } else {
      for (const auto& key : unsaved_) unreadable_.erase(key);
    }
    unsaved_.clear();
    clearPending_ = false;
    problem_.clear();
    problemCode_ = 0;
    if (lastWrite_ != Outcome::Ok) report("store file is written again");
    lastWrite_ = Outcome::Ok;
    return;
  }
  if (o == Outcome::Damaged && lastWrite_ != Outcome::Damaged) {
    // The file went bad under a running game: every value is in memory, so a fresh file gets them all.
    lastWrite_ = Outcome::Damaged;
    report("store file became unreadable: " + problem_);
    clearPending_ = false;
    openDamaged();
    return;
  }
  if (o != lastWrite_) {
    report(o == Outcome::Busy ? "store file is busy (" + problem_ + "); values are kept and saved at the next write"
                              : "store file cannot be written (" + problem_ +
                                    "); values are kept in memory and saved at the next write");
  }
  lastWrite_ = o;
}

}  // namespace wr
