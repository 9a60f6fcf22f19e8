// The heap allocation counter that the frame tests and benchmarks rely on: each form of
// operator new and of the C allocator counts once, on the thread that allocates only.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/allocation_counter.h"

namespace wr::test {
namespace {

// A store the optimiser cannot see through, so that no new/delete pair is folded away.
void* volatile gSink = nullptr;

struct alignas(64) Wide {
  char bytes[64];
};

TEST(AllocationCounter, EveryFormOfNewCountsOnce) {
  if (!countsAllocations()) GTEST_SKIP() << "no allocation counter in this build";
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"new", [] { gSink = new int(1); delete static_cast<int*>(gSink); }},
      {"new[]", [] { gSink = new int[8]; delete[] static_cast<int*>(gSink); }},
      {"nothrow new", [] { gSink = new (std::nothrow) int(2); delete static_cast<int*>(gSink); }},
      {"over-aligned new", [] { gSink = new Wide; delete static_cast<Wide*>(gSink); }},
      {"over-aligned new[]", [] { gSink = new Wide[3]; delete[] static_cast<Wide*>(gSink); }},
      {"make_shared", [] { auto p = std::make_shared<long>(3); gSink = p.get(); }},
      {"vector growth from empty", [] { std::vector<int> v; v.push_back(1); gSink = v.data(); }},
  };
  for (const auto& [name, run] : cases) {
    AllocationScope scope;
    run();
    EXPECT_EQ(scope.count(), 1u) << name;
  }
}

TEST(AllocationCounter, EveryFormOfTheCAllocatorCountsOnceAndFreeingNone) {
  if (!countsMalloc()) GTEST_SKIP() << "the C allocator is not counted in this build";
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"malloc", [] { gSink = std::malloc(24); std::free(gSink); }},
      {"calloc", [] { gSink = std::calloc(4, 8); std::free(gSink); }},
      {"realloc from null", [] { gSink = std::realloc(nullptr, 16); std::free(gSink); }},
      {"aligned_alloc", [] { gSink = std::aligned_alloc(64, 128); std::free(gSink); }},
      {"posix_memalign", [] {
         void* p = nullptr;
         if (posix_memalign(&p, 32, 40) == 0) gSink = p;
         std::free(p);
       }},
      {"strdup (the C library's own call)", [] { gSink = strdup("sand"); std::free(gSink); }},
  };
  for (const auto& [name, run] : cases) {
    AllocationScope scope;
    run();
    EXPECT_EQ(scope.count(), 1u) << name;
  }
  void* p = std::malloc(8);
  AllocationScope scope;
  p = std::realloc(p, 4096);  // growth may move: a new allocation
  EXPECT_EQ(scope.count(), 1u) << "realloc growing";
  gSink = p;
  std::free(p);
  EXPECT_EQ(scope.count(), 1u) << "free";
}

TEST(AllocationCounter, CountsOnlyTheCallingThreadAndRestarts) {
  if (!countsAllocations()) GTEST_SKIP() << "no allocation counter in this build";
  AllocationScope scope;
  std::uint64_t inThread = 0;
  std::thread other([&] {
    AllocationScope mine;
    for (int i = 0; i < 5; ++i) {
      gSink = new int(i);
      delete static_cast<int*>(gSink);
    }
    inThread = mine.count();
  });
  const std::uint64_t beforeJoin = scope.count();  // std::thread's own start-up state is ours
  other.join();
  EXPECT_EQ(inThread, 5u);
  EXPECT_EQ(scope.count(), beforeJoin) << "the other thread's allocations are not counted here";
  scope.restart();
  EXPECT_EQ(scope.count(), 0u);
  gSink = new int(7);
  delete static_cast<int*>(gSink);
  EXPECT_EQ(scope.count(), 1u);
}

}  // namespace
}  // namespace wr::test
