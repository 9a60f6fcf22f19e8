#pragma once
// What the store's write-ahead log says about its commits, read as SQLite lays the file out.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace wr::test {

// Commits in the write-ahead log beside `file`: each commit's last frame records the database size.
inline int commitsInLog(const std::filesystem::path& file) {
  std::filesystem::path wal = file;
  wal += "-wal";
  std::ifstream in(wal, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 32) return 0;
  const std::size_t page = (std::size_t(bytes[8]) << 24) | (bytes[9] << 16) | (bytes[10] << 8) | bytes[11];
  int commits = 0;
  for (std::size_t at = 32; at + 24 + page <= bytes.size(); at += 24 + page)
    if (bytes[at + 4] | bytes[at + 5] | bytes[at + 6] | bytes[at + 7]) ++commits;
  return commits;
}

}  // namespace wr::test
