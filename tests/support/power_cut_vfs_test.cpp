// The power-cut file layer itself, driven through SQLite's file-layer calls on two small files:
// what a cut keeps, tears and drops, and what a full disk refuses.
#include "support/power_cut_vfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wr::test {
namespace {

namespace fs = std::filesystem;

// A file opened through the layer by SQLite's calls, as SQLite would.
class LayerFile {
 public:
  LayerFile(sqlite3_vfs* vfs, const fs::path& path, int flags)
      : path_(path.string()), memory_(static_cast<std::size_t>(vfs->szOsFile)) {
    file_ = reinterpret_cast<sqlite3_file*>(memory_.data());
    opened_ = vfs->xOpen(vfs, path_.c_str(), file_, flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  ~LayerFile() {
    if (file_->pMethods) file_->pMethods->xClose(file_);
  }
  int opened() const { return opened_; }
  int write(char fill, int size, sqlite3_int64 at) {
    const std::string bytes(static_cast<std::size_t>(size), fill);
    return file_->pMethods->xWrite(file_, bytes.data(), size, at);
  }
  int sync() { return file_->pMethods->xSync(file_, SQLITE_SYNC_NORMAL); }

 private:
  std::string path_;
  std::vector<unsigned char> memory_;  // SQLite's handle memory, which the layer fills
  sqlite3_file* file_ = nullptr;
  int opened_ = SQLITE_ERROR;
};

class PowerCutLayer : public ::testing::Test {
 protected:
  PowerCutLayer() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~PowerCutLayer() override { fs::remove_all(dir); }

  fs::path dir = fs::temp_directory_path() / ("wr-power-cut-layer-" + std::to_string(::getpid()));
  PowerCutVfs layer{{"power-cut-layer-test", 5, true}};
  sqlite3_vfs* vfs = sqlite3_vfs_find("power-cut-layer-test");
};

TEST_F(PowerCutLayer, ACutKeepsTheSyncedBytesSomeWrittenSectorsWholeOrTornAndOnlyTheNamesOfTheLastFolderSync) {
  ASSERT_NE(vfs, nullptr);
  LayerFile db(vfs, dir / "db", SQLITE_OPEN_MAIN_DB);
  LayerFile log(vfs, dir / "db-wal", SQLITE_OPEN_WAL);
  ASSERT_EQ(log.opened(), SQLITE_OK);
  ASSERT_EQ(log.write('A', 8192, 0), SQLITE_OK);
  ASSERT_EQ(log.sync(), SQLITE_OK);  // a new log's first sync also syncs its folder
  ASSERT_EQ(log.write('B', 4096, 0), SQLITE_OK);
  ASSERT_EQ(log.write('C', 4096, 8192), SQLITE_OK);
  LayerFile other(vfs, dir / "other", SQLITE_OPEN_MAIN_DB);  // created after the folder's sync
  ASSERT_EQ(other.write('D', 4096, 0), SQLITE_OK);
  ASSERT_EQ(other.sync(), SQLITE_OK);

  int sector0[3] = {}, grown[2] = {}, tail[3] = {};  // as synced / written / torn; zeros / written / torn
  for (int i = 0; i < 300; ++i) {
    const DiskImage image = layer.cutNow(dir / "db");
    ASSERT_FALSE(image.files.contains("other")) << "a file the folder was never synced with vanishes";
    ASSERT_TRUE(image.files.contains("db")) << "the folder was synced with it";
    ASSERT_TRUE(image.files.contains("db-wal"));
    const auto& bytes = image.files.at("db-wal");
    ASSERT_TRUE(bytes.size() == 8192 || bytes.size() == 12288) << bytes.size();
    // Each sector written since the sync holds its old bytes, its new ones, or new ones up to a
    // 512-byte piece and old after; the synced sector between them never changes.
    auto kind = [&](std::size_t from, unsigned char old, unsigned char now) {
      std::size_t n = 0;
      while (n < 4096 && bytes[from + n] == now) ++n;
      for (std::size_t k = n; k < 4096; ++k) EXPECT_EQ(bytes[from + k], old) << from + k;
      EXPECT_EQ(n % 512, 0u);
      return n == 0 ? 0 : n == 4096 ? 1 : 2;
    };
    ++sector0[kind(0, 'A', 'B')];
    for (std::size_t k = 4096; k < 8192; ++k) ASSERT_EQ(bytes[k], 'A');
    ++grown[bytes.size() == 12288];
    if (bytes.size() == 12288) ++tail[kind(8192, 0, 'C')];
  }
  for (int n : sector0) EXPECT_GT(n, 0);
  for (int n : grown) EXPECT_GT(n, 0);
  for (int n : tail) EXPECT_GT(n, 0);

  // What the system shows has every write and every name.
  const DiskImage shown = layer.written(dir / "db");
  EXPECT_EQ(shown.files.at("other").size(), 4096u);
  EXPECT_EQ(shown.files.at("db-wal").size(), 12288u);
  EXPECT_EQ(shown.files.at("db-wal")[0], 'B');

  // A deletion the folder was not synced after comes undone; one that asks for the sync stays.
  ASSERT_EQ(vfs->xDelete(vfs, (dir / "db-wal").c_str(), 0), SQLITE_OK);
  EXPECT_TRUE(layer.cutNow(dir / "db").files.contains("db-wal"));
  EXPECT_FALSE(layer.written(dir / "db").files.contains("db-wal"));
  LayerFile journal(vfs, dir / "db-journal", SQLITE_OPEN_MAIN_JOURNAL);
  ASSERT_EQ(vfs->xDelete(vfs, (dir / "db-journal").c_str(), 1), SQLITE_OK);
  const DiskImage after = layer.cutNow(dir / "db");
  EXPECT_FALSE(after.files.contains("db-wal"));
  EXPECT_FALSE(after.files.contains("db-journal"));
  EXPECT_TRUE(after.files.contains("other")) << "the folder's sync keeps the names it holds";
}

TEST_F(PowerCutLayer, AFullDiskRefusesWritesAndAFileWithLittleRoomRefusesOnlyWhatGrowsPastIt) {
  ASSERT_NE(vfs, nullptr);
  LayerFile db(vfs, dir / "db", SQLITE_OPEN_MAIN_DB);
  ASSERT_EQ(db.write('A', 1000, 0), SQLITE_OK);
  layer.setFull(true);
  EXPECT_EQ(db.write('B', 10, 0), SQLITE_FULL) << "full refuses even a write in place";
  layer.setFull(false);
  layer.setRoomLeft(100);
  EXPECT_EQ(db.write('C', 1000, 0), SQLITE_OK) << "a write in place takes no room";
  EXPECT_EQ(db.write('D', 100, 1000), SQLITE_OK);
  EXPECT_EQ(db.write('E', 1, 1100), SQLITE_FULL);
  layer.setRoomLeft(std::nullopt);
  EXPECT_EQ(db.write('F', 4096, 1100), SQLITE_OK);
  EXPECT_EQ(layer.refusedWrites(), 2);
  const auto bytes = layer.written(dir / "db").files.at("db");
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 1100), std::string(1000, 'C') + std::string(100, 'D'))
      << "a refused write changes nothing";
}

}  // namespace
}  // namespace wr::test
