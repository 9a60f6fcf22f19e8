#pragma once
// Counts the heap allocations made by the calling thread: every form of global operator new and,
// outside the sanitizer builds, the C allocator too (malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign), so that what the libraries allocate counts as well.
// allocation_counter.cpp replaces them; it is linked only into the test and benchmark binaries,
// never into the game.
//
//   wr::test::AllocationScope scope;
//   engine.frame(1.0 / 60);
//   EXPECT_EQ(scope.count(), 0u);
#include <cstdint>

namespace wr::test {

// Allocations made by this thread since it started.
std::uint64_t threadAllocationCount();
// False where the global operator new cannot be replaced (clang's static ThreadSanitizer
// runtime owns it): the count stays 0 there and tests of it skip.
bool countsAllocations();
// False where the C allocator belongs to the address sanitizer: only operator new counts there.
bool countsMalloc();

// Allocations made by this thread since the scope was made (or last restarted).
class AllocationScope {
 public:
  AllocationScope() : start_(threadAllocationCount()) {}
  std::uint64_t count() const { return threadAllocationCount() - start_; }
  void restart() { start_ = threadAllocationCount(); }

 private:
  std::uint64_t start_;
};

}  // namespace wr::test
