// Broken invariants go to the replaceable assertion handler instead of corrupting the scene.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/assert.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Installs a handler that throws for the test's lifetime.
class ThrowingChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = setAssertionHandler([](const AssertionFailure& f) { throw Broken(std::string(f.message)); });
  }
  void TearDown() override { setAssertionHandler(previous_); }
  AssertionHandler previous_ = nullptr;
};

TEST_F(ThrowingChecks, AnObjectCannotBecomeItsOwnAncestor) {
  test::EngineFixture f;
  Scene& scene = f.emptyScene();
  SceneObject& root = scene.createObject("Root");
  SceneObject& child = scene.createObject("Child", &root);
  SceneObject& grandchild = scene.createObject("Grandchild", &child);
  EXPECT_THROW(root.setParent(&grandchild), Broken);
  EXPECT_THROW(root.setParent(&root), Broken);
  // The hierarchy is untouched by the refused moves.
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(grandchild.parent(), &child);
  grandchild.setParent(&root);  // a legal move still works
  EXPECT_EQ(grandchild.parent(), &root);
}

TEST_F(ThrowingChecks, AParentFromAnotherSceneIsRefused) {
  test::EngineFixture f;
  Scene& scene = f.emptyScene();
  SceneObject& mine = scene.createObject("Mine");
  Scene other(f.engine(), "Other", 1);
  SceneObject& foreign = other.createObject("Foreign");
  EXPECT_THROW(mine.setParent(&foreign), Broken);
  EXPECT_EQ(mine.parent(), nullptr);
}

TEST(AssertionHandlerDeathTest, TheDefaultHandlerNamesTheCheckAndAborts) {
  EXPECT_DEATH(WR_ASSERT(1 + 1 == 3, "arithmetic holds"), "check failed: 1 \\+ 1 == 3 \\(arithmetic holds\\)");
}

}  // namespace
}  // namespace wr
