#pragma once
// Tests that draw need an OpenGL ES 3 context. On a developer's machine without one they skip;
// in CI (CI=true) a missing context means a broken setup, so they fail instead of passing quietly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace wr::test {

inline bool glContextRequired() {
  const char* ci = std::getenv("CI");
  if (!ci) return false;
  const std::string_view v(ci);
  return v == "true" || v == "TRUE" || v == "True" || v == "1";
}

}  // namespace wr::test

// Ends the current test (or its SetUp) when no GL context opened: a failure in CI, a skip elsewhere.
#define WR_NO_GL_CONTEXT(why)                                                               \
  if (::wr::test::glContextRequired())                                                     \
    GTEST_FAIL() << "no OpenGL ES 3 context, and CI=true requires one: " << (why);         \
  else                                                                                     \
    GTEST_SKIP() << "no OpenGL ES 3 context here: " << (why)
