// Whether a test without a GL context skips or fails: it may skip on a developer's machine, but
// in CI (CI=true) a missing context must show up as a failure, not as a green run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/gl_context.h"

namespace wr {
namespace {

// Sets CI for one scope and puts back what was there.
class ScopedCi {
 public:
  explicit ScopedCi(const char* value) {
    if (const char* old = std::getenv("CI")) old_ = old;
    if (value) setenv("CI", value, 1);
    else unsetenv("CI");
  }
  ~ScopedCi() {
    if (old_) setenv("CI", old_->c_str(), 1);
    else unsetenv("CI");
  }

 private:
  std::optional<std::string> old_;
};

// What a test's SetUp does when its surface did not open.
void setUpWithoutContext() {
  const bool opened = false;
  if (!opened) {
    WR_NO_GL_CONTEXT("no display");
  }
  ADD_FAILURE() << "went on past the missing context";
}

TEST(GlContextRequirement, AMissingContextFailsInCiAndSkipsElsewhere) {
  struct Case {
    const char* ci;
    testing::TestPartResult::Type expected;
  } cases[] = {
      {"true", testing::TestPartResult::kFatalFailure},
      {"1", testing::TestPartResult::kFatalFailure},
      {nullptr, testing::TestPartResult::kSkip},
      {"false", testing::TestPartResult::kSkip},
      {"", testing::TestPartResult::kSkip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ci ? c.ci : "(unset)");
    testing::TestPartResultArray results;
    {
      ScopedCi ci(c.ci);
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      setUpWithoutContext();
    }
    ASSERT_EQ(results.size(), 1) << "one result, and nothing after it";
    EXPECT_EQ(results.GetTestPartResult(0).type(), c.expected);
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("no display"), std::string::npos);
  }
}

}  // namespace
}  // namespace wr
