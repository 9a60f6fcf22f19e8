#include "support/allocation_counter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WR_KEEP_SANITIZER_NEW 1
#endif
#if __has_feature(address_sanitizer)
#define WR_KEEP_SANITIZER_MALLOC 1
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
#define WR_KEEP_SANITIZER_MALLOC 1
#endif
#ifdef __SANITIZE_THREAD__
#define WR_KEEP_SANITIZER_NEW 1
#endif

#ifdef WR_KEEP_SANITIZER_NEW
namespace wr::test {
std::uint64_t threadAllocationCount() { return 0; }
bool countsAllocations() { return false; }
bool countsMalloc() { return false; }
}  // namespace wr::test
#else

namespace {

// Plain thread-local storage: reading or bumping it must never allocate itself.
thread_local std::uint64_t allocations = 0;

}  // namespace

#ifndef WR_KEEP_SANITIZER_MALLOC
// The C allocator itself, counted: the game's libraries (Bullet's aligned allocator, SQLite,
// the C library's own strdup and fopen) allocate through malloc, not operator new. glibc lets a
// program replace malloc and routes its own calls through the replacement; the __libc_ entry
// points are the allocator it would have used.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  // Shrinking or freeing through realloc(p, 0) is no new memory asked for; any growth may move.
  if (size != 0) ++allocations;
  return __libc_realloc(p, size);
}
void* reallocarray(void* p, std::size_t count, std::size_t size) {
  std::size_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, bytes);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {
  ++allocations;
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) { return memalign(4096, size); }
void* pvalloc(std::size_t size) { return memalign(4096, (size + 4095) / 4096 * 4096); }
}  // extern "C"

namespace wr::test {
bool countsMalloc() { return true; }
}  // namespace wr::test
#else
namespace wr::test {
// The address sanitizer owns malloc; only operator new is counted there.
bool countsMalloc() { return false; }
}  // namespace wr::test
#endif  // WR_KEEP_SANITIZER_MALLOC

namespace {

// With malloc counted, operator new counts through it; under the address sanitizer it counts
// itself.
void* allocate(std::size_t size) {
#ifdef WR_KEEP_SANITIZER_MALLOC
  ++allocations;
#endif
  if (size == 0) size = 1;
  return std::malloc(size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
#ifdef WR_KEEP_SANITIZER_MALLOC
  ++allocations;
#endif
  const std::size_t align = static_cast<std::size_t>(alignment);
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
