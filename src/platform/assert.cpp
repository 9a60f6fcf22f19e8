#include "platform/assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace wr {

namespace {

void reportAndAbort(const AssertionFailure& f) {
  std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", f.file, f.line, f.expression, f.message);
  std::fflush(stderr);
  std::abort();
}

// Atomic because a check may fail on the ad client's or a download's thread.
std::atomic<AssertionHandler> currentHandler{&reportAndAbort};

}  // namespace

AssertionHandler setAssertionHandler(AssertionHandler handler) {
  return currentHandler.exchange(handler ? handler : &reportAndAbort);
}

void assertionFailed(const char* expression, const char* message, const char* file, int line) {
  currentHandler.load()(AssertionFailure{expression, message, file, line});
  std::abort();
}

}  // namespace wr
