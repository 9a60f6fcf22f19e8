#include "platform/preference_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace wr {

namespace {
constexpr const char* kTag = "Store";
enum Kind { kInt = 0, kFloat = 1, kText = 2 };
}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log* log) : log_(log) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (open(file)) return;
  // Unreadable: keep the file for inspection and start again with an empty store.
  close();
  const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  setAside_ = file;
  setAside_ += ".unreadable-" + std::to_string(stamp);
  std::filesystem::rename(file, setAside_, ec);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file;
    side += suffix;
    std::filesystem::path sideAside = setAside_;
    sideAside += suffix;
    if (std::filesystem::exists(side)) std::filesystem::rename(side, sideAside, ec);
  }
  report("store file " + file.string() + " could not be read; moved to " + setAside_.string() +
         " and starting with an empty store");
  values_.clear();
  if (!open(file)) {
    close();
    values_.clear();
    report("cannot create store file " + file.string() + "; settings will not be kept");
  }
}

PreferenceStore::~PreferenceStore() { close(); }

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

bool PreferenceStore::open(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (sqlite3_exec(db_, "PRAGMA quick_check;", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &read, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
    switch (sqlite3_column_int(read, 1)) {
      case kInt: values_[key] = static_cast<int>(sqlite3_column_int64(read, 2)); break;
      case kFloat: values_[key] = static_cast<float>(sqlite3_column_double(read, 2)); break;
      default: {
        const unsigned char* t = sqlite3_column_text(read, 2);
        values_[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
      }
    }
  }
  sqlite3_finalize(read);
  if (rc != SQLITE_DONE) return false;
  return sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                            -1, &upsert_, nullptr) == SQLITE_OK;
}

void PreferenceStore::close() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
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

void PreferenceStore::setInt(const std::string& key, int value) { write(key, value); }
void PreferenceStore::setFloat(const std::string& key, float value) { write(key, value); }
void PreferenceStore::setString(const std::string& key, const std::string& value) { write(key, value); }

void PreferenceStore::write(const std::string& key, const Value& value) {
  values_[key] = value;
  if (!upsert_) return;
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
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
  if (sqlite3_step(upsert_) != SQLITE_DONE) report("could not save \"" + key + "\": " + sqlite3_errmsg(db_));
  sqlite3_reset(upsert_);
}

void PreferenceStore::deleteAll() {
  values_.clear();
  if (db_ && sqlite3_exec(db_, "DELETE FROM prefs;", nullptr, nullptr, nullptr) != SQLITE_OK)
    report(std::string("could not clear the store: ") + sqlite3_errmsg(db_));
}

}  // namespace wr
