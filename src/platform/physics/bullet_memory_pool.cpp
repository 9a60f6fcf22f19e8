#include "platform/physics/bullet_memory_pool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace wr::physics {

namespace {

// Each block is preceded by its header, which says which free list it goes back to (or, for a
// block from the heap, where the heap's own block starts).
struct alignas(16) Header {
  void* heapBlock;  // the heap's pointer, for blocks too large or too aligned for the lists
  std::uint32_t sizeClass;
  std::uint32_t check;
};
constexpr std::uint32_t kFromHeap = ~0u;
constexpr std::uint32_t kCheck = 0x5eedb10c;
constexpr int kClasses = 13;  // 16 B ... 64 KB of payload
constexpr std::size_t kSmallest = 16;
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr int kMinBlocksPerSlab = 4;
constexpr std::size_t kAlignment = 16;  // what the lists give; Bullet asks 16

std::size_t payloadOf(int sizeClass) { return kSmallest << sizeClass; }

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;  // Bullet runs on the main thread; a test's other thread may make a world too
  std::array<FreeBlock*, kClasses> free{};
  std::size_t slabBytes = 0;
  std::size_t slabs = 0;

  // Carves a new slab into blocks of one class.
  void grow(int sizeClass) {
    const std::size_t stride = sizeof(Header) + payloadOf(sizeClass);
    const std::size_t count = std::max<std::size_t>(kMinBlocksPerSlab, kSlabBytes / stride);
    auto* slab = static_cast<unsigned char*>(std::aligned_alloc(kAlignment, stride * count));
    if (!slab) return;
    for (std::size_t i = 0; i < count; ++i) {
      auto* h = reinterpret_cast<Header*>(slab + i * stride);
      h->heapBlock = nullptr;
      h->sizeClass = static_cast<std::uint32_t>(sizeClass);
      h->check = kCheck;
      auto* block = reinterpret_cast<FreeBlock*>(h + 1);
      block->next = free[sizeClass];
      free[sizeClass] = block;
    }
    slabBytes += stride * count;
    ++slabs;
  }

  Pool() {
    // One slab of each size up front: the pairs of a scene's first contacts come from them.
    for (int c = 0; c < kClasses; ++c) grow(c);
  }
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: Bullet objects of static life free into it
  return *p;
}

int classFor(std::size_t size) {
  int c = 0;
  while (c < kClasses && payloadOf(c) < size) ++c;
  return c;
}

void* fromHeap(std::size_t size, std::size_t alignment) {
  if (alignment < kAlignment) alignment = kAlignment;
  const std::size_t extra = sizeof(Header) + alignment;
  auto* raw = static_cast<unsigned char*>(std::malloc(size + extra));
  if (!raw) return nullptr;
  const auto at = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header) + alignment - 1) / alignment * alignment;
  auto* h = reinterpret_cast<Header*>(at) - 1;
  h->heapBlock = raw;
  h->sizeClass = kFromHeap;
  h->check = kCheck;
  return reinterpret_cast<void*>(at);
}

void* allocateAligned(std::size_t size, int alignment) {
  const int c = classFor(size);
  if (c >= kClasses || static_cast<std::size_t>(alignment) > kAlignment)
    return fromHeap(size, static_cast<std::size_t>(alignment));
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  if (!p.free[c]) p.grow(c);
  FreeBlock* block = p.free[c];
  if (!block) return nullptr;
  p.free[c] = block->next;
  return block;
}

void release(void* memory) {
  if (!memory) return;
  Header* h = static_cast<Header*>(memory) - 1;
  if (h->check != kCheck) std::abort();  // not a block of ours: memory is already corrupt
  if (h->sizeClass == kFromHeap) {
    std::free(h->heapBlock);
    return;
  }
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  auto* block = static_cast<FreeBlock*>(memory);
  block->next = p.free[h->sizeClass];
  p.free[h->sizeClass] = block;
}

void* allocate(std::size_t size) { return allocateAligned(size, static_cast<int>(kAlignment)); }

// Installed while the program starts, before main: no Bullet object exists yet.
const bool kInstalled = [] {
  pool();
  btAlignedAllocSetCustom(allocate, release);
  btAlignedAllocSetCustomAligned(allocateAligned, release);
  return true;
}();

}  // namespace

std::size_t BulletMemoryPool::slabBytes() {
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  return p.slabBytes;
}

std::size_t BulletMemoryPool::slabsTaken() {
  (void)kInstalled;
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  return p.slabs;
}

}  // namespace wr::physics
