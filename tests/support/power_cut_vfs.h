#pragma once
// An SQLite file layer for tests that stands between SQLite and the default unix layer and plays
// the disk under the store: every write goes through to the real file, and the layer keeps, for
// every file it opened by name, what the device has been told to keep (the content at the file's
// last sync, and whether its name is in the folder as last synced).
//
// A power cut (cutNow) is what the files would hold when the power comes back at that moment:
//  - the content at each file's last sync, plus a seeded random choice among the sectors written
//    since: a sector stays as it was synced, holds what was written, or is torn (its first
//    512-byte pieces written, the rest not); a file grown or shrunk since its sync comes back at
//    its synced size or its new one, a part grown and not written reading as zeros;
//  - only the names the folder held at its last sync: a file created since may vanish, one
//    deleted since may come back with what it held. Like the unix layer beneath, the folder is
//    synced after a delete that asks for it and at the first sync of a rollback journal or a
//    write-ahead log opened to be created;
//  - the write-ahead log's shared index ("-shm") as it is on disk, never synced, so stale.
// The device says what the unix layer says (its sector size and power-safe overwrite: bytes
// outside what was written are never changed by a cut) and claims nothing else, since a cut
// honours no more; without power-safe overwrite a cut may also fill a written sector with noise.
//
// Every change to a file or to the folder is one step (a write, a truncation, a sync, a folder
// sync, a file created or deleted); the step listener is called after each, inside SQLite's call,
// so it may take a cut (which only copies memory) but must not use SQLite.
//
// A full disk: while full, every write fails with SQLITE_FULL and the shared index cannot grow;
// with little room left, a write or a new piece of the index fails once the files the layer keeps
// would grow by more than that. Nothing is written by a failed write.
//
// One layer per name may be registered at a time; it is unregistered when destroyed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wr::test {

// Files of one folder by name, with their content.
struct DiskImage {
  std::map<std::string, std::vector<unsigned char>> files;
};

class PowerCutVfs {
 public:
  struct Options {
    std::string name = "powercut";
    std::uint64_t seed = 1;
    bool powerSafeOverwrite = true;
  };

  explicit PowerCutVfs(Options options);
  PowerCutVfs(const PowerCutVfs&) = delete;
  ~PowerCutVfs();

  const std::string& name() const;

  struct Step {
    enum class Kind { Create, Write, Truncate, Sync, FolderSync, Delete } kind;
    std::uint64_t number;  // from 1
    std::filesystem::path file;  // the file, or for a folder sync the folder
  };
  std::uint64_t steps() const;
  void onStep(std::function<void(const Step&)> listener);

  // What the folder of `file` holds after a power cut now (draws from the layer's seed).
  DiskImage cutNow(const std::filesystem::path& file);
  // What the folder of `file` holds as the system shows it now: every write, every name.
  DiskImage written(const std::filesystem::path& file) const;
  // Empties `dir` and writes `image` into it (through the system, not this layer).
  static void restore(const DiskImage& image, const std::filesystem::path& dir);

  void setFull(bool full);
  // Room for `bytes` more than the files hold now; nothing: no limit.
  void setRoomLeft(std::optional<std::uint64_t> bytes);
  // Writes refused since the layer was made.
  int refusedWrites() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace wr::test
