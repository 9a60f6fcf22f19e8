#pragma once
// Runs a piece of a test in a child process as a user that file permissions apply to: the tests
// may run as root, who reads and writes a read-only folder as any other. The folder is handed to
// that user first. The child's failures are its own; the caller learns whether it passed.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace wr::test {

inline bool asPlainUser(const std::filesystem::path& dir, const std::function<void()>& body) {
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (::chown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
    if (::chown(dir.c_str(), kNobody, kNobody) != 0) return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (root && (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)) ::_exit(2);
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!passed) ADD_FAILURE() << "the part run as a plain user failed (wait status " << status << ")";
  return passed;
}

}  // namespace wr::test
