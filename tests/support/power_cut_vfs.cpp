#include "support/power_cut_vfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <set>
#include <stdexcept>

namespace wr::test {

namespace fs = std::filesystem;

namespace {

constexpr int kTearPiece = 512;  // what a drive writes at once inside a sector

// One file as the device holds it: what the system shows, and what a sync made it keep.
struct Inode {
  std::vector<unsigned char> current;
  std::vector<unsigned char> synced;
  std::set<std::uint64_t> dirty;  // sectors changed since the last sync
  int sectorSize = 4096;

  void markDirty(std::uint64_t from, std::uint64_t to) {  // bytes [from, to)
    if (to <= from) return;
    for (std::uint64_t s = from / sectorSize; s <= (to - 1) / sectorSize; ++s) dirty.insert(s);
  }
};

std::vector<unsigned char> readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// The handle SQLite holds: ours first, the unix layer's after it in the same allocation.
struct CutFile {
  sqlite3_file base;
  PowerCutVfs::Impl* owner = nullptr;
  std::shared_ptr<Inode> inode;  // null for files the layer does not keep (temporary ones)
  fs::path path;
  bool syncsFolder = false;  // the unix layer syncs the folder at this handle's first sync
  sqlite3_file* real = nullptr;
};

struct PowerCutVfs::Impl {
  Options options;
  sqlite3_vfs vfs{};
  sqlite3_vfs* unix = nullptr;
  sqlite3_io_methods methods{};
  int realOffset = 0;  // where the unix layer's handle starts in ours
  std::mt19937_64 draw;
  std::uint64_t steps = 0;
  std::function<void(const Step&)> listener;
  // Every name the layer keeps, as the system shows it and as of its folder's last sync.
  std::map<fs::path, std::shared_ptr<Inode>> names, syncedNames;
  bool full = false;
  std::optional<std::uint64_t> capacity;
  int refused = 0;

  void step(Step::Kind kind, const fs::path& file) {
    ++steps;
    if (listener) listener(Step{kind, steps, file});
  }

  void syncFolder(const fs::path& dir) {
    for (auto it = syncedNames.begin(); it != syncedNames.end();)
      it = it->first.parent_path() == dir && !names.contains(it->first) ? syncedNames.erase(it) : std::next(it);
    for (const auto& [name, inode] : names)
      if (name.parent_path() == dir) syncedNames[name] = inode;
    step(Step::Kind::FolderSync, dir);
  }

  std::uint64_t used() const {
    std::uint64_t total = 0;
    for (const auto& [name, inode] : names) total += inode->current.size();
    return total;
  }
  // Whether `growth` more bytes fit; counts the refusal when not.
  bool room(std::uint64_t growth) {
    if (!full && (!capacity || growth == 0 || used() + growth <= *capacity)) return true;
    ++refused;
    return false;
  }

  std::vector<unsigned char> afterCut(const Inode& f) {
    const auto& now = f.current;
    const auto& kept = f.synced;
    const std::size_t size = now.size() == kept.size() || coin() ? now.size() : kept.size();
    std::vector<unsigned char> out(size, 0);
    std::copy_n(kept.begin(), std::min(kept.size(), size), out.begin());
    auto written = [&](std::size_t i) -> unsigned char {
      return i < now.size() ? now[i] : i < kept.size() ? kept[i] : 0;
    };
    // A cut lands just after the drive wrote its whole cache, before it wrote any of it, or
    // somewhere in between, sector by sector.
    const int whole = std::uniform_int_distribution<int>(0, 3)(draw);
    const int choices = options.powerSafeOverwrite ? 3 : 4;
    for (std::uint64_t s : f.dirty) {
      const std::size_t begin = s * f.sectorSize;
      if (begin >= size) continue;
      const std::size_t end = std::min(begin + f.sectorSize, size);
      const int pick = whole == 0 ? 1 : whole == 1 ? 0 : std::uniform_int_distribution<int>(0, choices - 1)(draw);
      std::size_t upTo = begin;
      if (pick == 1) upTo = end;
      if (pick == 2) {
        const int pieces = f.sectorSize / kTearPiece;
        upTo = begin + (pieces > 1 ? kTearPiece * std::uniform_int_distribution<int>(1, pieces - 1)(draw)
                                   : std::uniform_int_distribution<int>(1, f.sectorSize - 1)(draw));
      }
      for (std::size_t i = begin; i < std::min(upTo, end); ++i) out[i] = written(i);
      if (pick == 3)
        for (std::size_t i = begin; i < end; ++i) out[i] = static_cast<unsigned char>(draw());
    }
    return out;
  }
  bool coin() { return std::uniform_int_distribution<int>(0, 1)(draw) == 1; }

  static Impl& of(sqlite3_vfs* vfs) { return *static_cast<Impl*>(vfs->pAppData); }
  static CutFile& of(sqlite3_file* file) { return *reinterpret_cast<CutFile*>(file); }
  static sqlite3_file* real(sqlite3_file* file) { return of(file).real; }

  // ---- the file handle ----
  static int close(sqlite3_file* file) {
    CutFile& f = of(file);
    const int rc = f.real->pMethods ? f.real->pMethods->xClose(f.real) : SQLITE_OK;
    f.~CutFile();
    return rc;
  }
  static int read(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buf, amount, offset);
  }
  static int write(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
    CutFile& f = of(file);
    Impl& self = *f.owner;
    sqlite3_int64 size = 0;
    if (f.inode) {
      size = static_cast<sqlite3_int64>(f.inode->current.size());
    } else if (f.real->pMethods->xFileSize(f.real, &size) != SQLITE_OK) {
      size = 0;
    }
    const sqlite3_int64 end = offset + amount;
    if (!self.room(end > size ? static_cast<std::uint64_t>(end - size) : 0)) return SQLITE_FULL;
    const int rc = f.real->pMethods->xWrite(f.real, buf, amount, offset);
    if (rc != SQLITE_OK || !f.inode) return rc;
    auto& bytes = f.inode->current;
    if (bytes.size() < static_cast<std::size_t>(end)) bytes.resize(static_cast<std::size_t>(end), 0);
    std::memcpy(bytes.data() + offset, buf, static_cast<std::size_t>(amount));
    f.inode->markDirty(static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(end));
    self.step(Step::Kind::Write, f.path);
    return rc;
  }
  static int truncate(sqlite3_file* file, sqlite3_int64 size) {
    CutFile& f = of(file);
    const int rc = f.real->pMethods->xTruncate(f.real, size);
    if (rc != SQLITE_OK || !f.inode) return rc;
    auto& bytes = f.inode->current;
    const auto to = static_cast<std::size_t>(size);
    f.inode->markDirty(std::min(bytes.size(), to), std::max(bytes.size(), to));
    bytes.resize(to, 0);
    f.owner->step(Step::Kind::Truncate, f.path);
    return rc;
  }
  static int sync(sqlite3_file* file, int flags) {
    CutFile& f = of(file);
    const int rc = f.real->pMethods->xSync(f.real, flags);
    if (rc != SQLITE_OK || !f.inode) return rc;
    f.inode->synced = f.inode->current;
    f.inode->dirty.clear();
    f.owner->step(Step::Kind::Sync, f.path);
    if (f.syncsFolder) {
      f.syncsFolder = false;
      f.owner->syncFolder(f.path.parent_path());
    }
    return rc;
  }
  static int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
  }
  static int lock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }
  static int unlock(sqlite3_file* file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }
  static int checkReservedLock(sqlite3_file* file, int* out) {
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
  }
  static int fileControl(sqlite3_file* file, int op, void* arg) {
    return real(file)->pMethods->xFileControl(real(file), op, arg);
  }
  static int sectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
  static int deviceCharacteristics(sqlite3_file* file) {
    const int said = real(file)->pMethods->xDeviceCharacteristics(real(file));
    return of(file).owner->options.powerSafeOverwrite ? said & SQLITE_IOCAP_POWERSAFE_OVERWRITE : 0;
  }
  static int shmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** out) {
    CutFile& f = of(file);
    if (extend) {
      fs::path index = f.path;
      index += "-shm";
      struct stat st {};
      const std::uint64_t have = ::stat(index.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
      const std::uint64_t need = static_cast<std::uint64_t>(region + 1) * static_cast<std::uint64_t>(regionSize);
      if (need > have && !f.owner->room(need - have)) {
        *out = nullptr;
        return SQLITE_IOERR_SHMSIZE;  // what the unix layer says when the index cannot grow
      }
    }
    return f.real->pMethods->xShmMap(f.real, region, regionSize, extend, out);
  }
  static int shmLock(sqlite3_file* file, int offset, int n, int flags) {
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
  }
  static void shmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
  static int shmUnmap(sqlite3_file* file, int deleteFlag) {
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
  }

  // ---- the layer ----
  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    Impl& self = of(vfs);
    auto* f = new (file) CutFile{};
    f->owner = &self;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + self.realOffset);
    f->real->pMethods = nullptr;
    constexpr int kept = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
    const bool keep = name && (flags & kept) && !(flags & SQLITE_OPEN_DELETEONCLOSE);
    struct stat st {};
    const bool existed = name && ::stat(name, &st) == 0;
    const int rc = self.unix->xOpen(self.unix, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
      f->~CutFile();
      file->pMethods = nullptr;
      return rc;
    }
    file->pMethods = &self.methods;
    if (!keep) return rc;
    f->path = fs::path(name).lexically_normal();
    f->syncsFolder = (flags & SQLITE_OPEN_CREATE) &&
                     (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
    if (auto it = self.names.find(f->path); it != self.names.end()) {
      f->inode = it->second;
      return rc;
    }
    f->inode = std::make_shared<Inode>();
    f->inode->sectorSize = std::max(kTearPiece, f->real->pMethods->xSectorSize(f->real));
    self.names[f->path] = f->inode;
    if (existed) {
      // A file from before the layer watched it: all of it and its name are on the device.
      f->inode->current = f->inode->synced = readWhole(f->path);
      self.syncedNames[f->path] = f->inode;
    } else {
      self.step(Step::Kind::Create, f->path);
    }
    return rc;
  }
  static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
    Impl& self = of(vfs);
    const int rc = self.unix->xDelete(self.unix, name, syncDir);
    const fs::path path = fs::path(name).lexically_normal();
    if (self.names.erase(path)) {
      self.step(Step::Kind::Delete, path);
      if (syncDir && rc == SQLITE_OK) self.syncFolder(path.parent_path());
    }
    return rc;
  }
  static int access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return of(vfs).unix->xAccess(of(vfs).unix, name, flags, out);
  }
  static int fullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return of(vfs).unix->xFullPathname(of(vfs).unix, name, n, out);
  }
  static void* dlOpen(sqlite3_vfs* vfs, const char* name) { return of(vfs).unix->xDlOpen(of(vfs).unix, name); }
  static void dlError(sqlite3_vfs* vfs, int n, char* out) { of(vfs).unix->xDlError(of(vfs).unix, n, out); }
  static void (*dlSym(sqlite3_vfs* vfs, void* lib, const char* sym))(void) {
    return of(vfs).unix->xDlSym(of(vfs).unix, lib, sym);
  }
  static void dlClose(sqlite3_vfs* vfs, void* lib) { of(vfs).unix->xDlClose(of(vfs).unix, lib); }
  static int randomness(sqlite3_vfs* vfs, int n, char* out) { return of(vfs).unix->xRandomness(of(vfs).unix, n, out); }
  static int sleep(sqlite3_vfs* vfs, int micro) { return of(vfs).unix->xSleep(of(vfs).unix, micro); }
  static int currentTime(sqlite3_vfs* vfs, double* out) { return of(vfs).unix->xCurrentTime(of(vfs).unix, out); }
  static int lastError(sqlite3_vfs* vfs, int n, char* out) { return of(vfs).unix->xGetLastError(of(vfs).unix, n, out); }
  static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return of(vfs).unix->xCurrentTimeInt64(of(vfs).unix, out);
  }
};

PowerCutVfs::PowerCutVfs(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& i = *impl_;
  i.options = std::move(options);
  i.draw.seed(i.options.seed);
  i.unix = sqlite3_vfs_find("unix");
  if (!i.unix) throw std::runtime_error("no unix file layer to stand on");
  i.realOffset = static_cast<int>((sizeof(CutFile) + 15) / 16 * 16);

  i.methods.iVersion = 2;  // no memory-mapped reads: every read goes through xRead
  i.methods.xClose = &Impl::close;
  i.methods.xRead = &Impl::read;
  i.methods.xWrite = &Impl::write;
  i.methods.xTruncate = &Impl::truncate;
  i.methods.xSync = &Impl::sync;
  i.methods.xFileSize = &Impl::fileSize;
  i.methods.xLock = &Impl::lock;
  i.methods.xUnlock = &Impl::unlock;
  i.methods.xCheckReservedLock = &Impl::checkReservedLock;
  i.methods.xFileControl = &Impl::fileControl;
  i.methods.xSectorSize = &Impl::sectorSize;
  i.methods.xDeviceCharacteristics = &Impl::deviceCharacteristics;
  i.methods.xShmMap = &Impl::shmMap;
  i.methods.xShmLock = &Impl::shmLock;
  i.methods.xShmBarrier = &Impl::shmBarrier;
  i.methods.xShmUnmap = &Impl::shmUnmap;

  i.vfs.iVersion = 2;
  i.vfs.szOsFile = i.realOffset + i.unix->szOsFile;
  i.vfs.mxPathname = i.unix->mxPathname;
  i.vfs.zName = i.options.name.c_str();
  i.vfs.pAppData = &i;
  i.vfs.xOpen = &Impl::open;
  i.vfs.xDelete = &Impl::remove;
  i.vfs.xAccess = &Impl::access;
  i.vfs.xFullPathname = &Impl::fullPathname;
  i.vfs.xDlOpen = &Impl::dlOpen;
  i.vfs.xDlError = &Impl::dlError;
  i.vfs.xDlSym = &Impl::dlSym;
  i.vfs.xDlClose = &Impl::dlClose;
  i.vfs.xRandomness = &Impl::randomness;
  i.vfs.xSleep = &Impl::sleep;
  i.vfs.xCurrentTime = &Impl::currentTime;
  i.vfs.xGetLastError = &Impl::lastError;
  i.vfs.xCurrentTimeInt64 = &Impl::currentTimeInt64;
  if (sqlite3_vfs_find(i.vfs.zName))
    throw std::runtime_error("a file layer named " + i.options.name + " is registered already");
  sqlite3_vfs_register(&i.vfs, 0);
}

PowerCutVfs::~PowerCutVfs() { sqlite3_vfs_unregister(&impl_->vfs); }

const std::string& PowerCutVfs::name() const { return impl_->options.name; }
std::uint64_t PowerCutVfs::steps() const { return impl_->steps; }
void PowerCutVfs::onStep(std::function<void(const Step&)> listener) { impl_->listener = std::move(listener); }
void PowerCutVfs::setFull(bool full) { impl_->full = full; }
void PowerCutVfs::setRoomLeft(std::optional<std::uint64_t> bytes) {
  impl_->capacity = bytes ? std::optional<std::uint64_t>(impl_->used() + *bytes) : std::nullopt;
}
int PowerCutVfs::refusedWrites() const { return impl_->refused; }

DiskImage PowerCutVfs::cutNow(const fs::path& file) {
  const fs::path dir = file.lexically_normal().parent_path();
  DiskImage image;
  for (const auto& [name, inode] : impl_->syncedNames)
    if (name.parent_path() == dir) image.files[name.filename().string()] = impl_->afterCut(*inode);
  // The shared index lives in memory the system writes out when it likes: whatever it holds.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string leaf = entry.path().filename().string();
    if (leaf.size() > 4 && leaf.ends_with("-shm")) image.files[leaf] = readWhole(entry.path());
  }
  return image;
}

DiskImage PowerCutVfs::written(const fs::path& file) const {
  const fs::path dir = file.lexically_normal().parent_path();
  DiskImage image;
  for (const auto& [name, inode] : impl_->names)
    if (name.parent_path() == dir) image.files[name.filename().string()] = inode->current;
  return image;
}

void PowerCutVfs::restore(const DiskImage& image, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, bytes] : image.files) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace wr::test
