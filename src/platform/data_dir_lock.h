#pragma once
// One game per data folder. Two games on one store would each keep their own copy of the values
// and the last writer would win, losing the other's payouts; so the folder is locked (an advisory
// lock on "worksite-rush.lock" in it) for as long as a game plays from it. The lock goes with the
// process, however it ends.
#include <filesystem>
#include <string>

namespace wr {

class DataDirLock {
 public:
  enum class State {
    Held,        // this game has the folder
    HeldByOther, // another game plays from it: stay away from its store
    Unavailable  // no lock file can be made there (a read-only folder); nothing to guard
  };

  explicit DataDirLock(const std::filesystem::path& dataDir);
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  State state() const { return state_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace wr
