#pragma once
// Checks of programming errors: an invariant of the engine or the game that no input can break
// (an object made its own ancestor, a sequence running without its scheduler). Bad data from
// scene files, the store or the network is not a programming error: it is logged and refused
// where it is read, and never reaches an assertion.
//
// A failed check calls the current handler, which by default prints the check and aborts. Tests
// install one that throws, so that a broken invariant is an ordinary test failure.
namespace wr {

struct AssertionFailure {
  const char* expression;
  const char* message;
  const char* file;
  int line;
};

using AssertionHandler = void (*)(const AssertionFailure&);

// Installs `handler` (null: the default) and returns the one it replaces.
AssertionHandler setAssertionHandler(AssertionHandler handler);

// Calls the handler; if it returns, aborts.
[[noreturn]] void assertionFailed(const char* expression, const char* message, const char* file, int line);

}  // namespace wr

// On in every build: the checks guard rare paths and cost a compare.
#define WR_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::wr::assertionFailed(#condition, (message), __FILE__, __LINE__))
