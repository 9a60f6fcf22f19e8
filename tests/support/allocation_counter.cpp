/*
 * Replaces the global operator new and delete with versions built on malloc and free that add one
 * to a per-thread counter for each request. Plain and aligned requests go through separate
 * helpers; the throwing forms pass the result through orThrow, while the nothrow forms hand back
 * null. Each delete ends in free, which also accepts memory from aligned_alloc. Under clang's
 * ThreadSanitizer none of this is compiled, and only the two query functions remain, with fixed
 * answers.
 */
#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WR_KEEP_SANITIZER_NEW 1
#endif
#endif

#ifdef WR_KEEP_SANITIZER_NEW
namespace wr::test {
std::uint64_t threadAllocationCount() { return 0; }
bool countsAllocations() { return false; }
}  // namespace wr::test
#else

namespace {

// Plain thread-local storage: reading or bumping it must never allocate itself.
thread_local std::uint64_t allocations = 0;

void* allocate(std::size_t size) {
  // Counted before the attempt, so a request that fails is included.
  ++allocations;
  // malloc(0) may return null, which orThrow would mistake for exhausted memory.
  if (size == 0) size = 1;
  return std::malloc(size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  const std::size_t align = static_cast<std::size_t>(alignment);
  // Without this, zero would stay zero after the rounding. With alignment 64, a size of 1 becomes
  // 64 and 100 becomes 128.
  if (size == 0) size = 1;
  // aligned_alloc wants a size that is a multiple of the alignment.
  size = (size + align - 1) / align * align;
  return std::aligned_alloc(align, size);
}

void* orThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace wr::test {
std::uint64_t threadAllocationCount() { return allocations; }
bool countsAllocations() { return true; }
}  // namespace wr::test

void* operator new(std::size_t size) { return orThrow(allocate(size)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(size, a); }

// Freeing leaves the counter alone, so a block made and released within one scope still counts.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#endif  // WR_KEEP_SANITIZER_NEW
