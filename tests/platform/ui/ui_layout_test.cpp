// Canvas scaling, rectangle layout against anchors, and canvas groups combining down the tree.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_rect.h"
#include "support/allocation_counter.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

TEST(CanvasScale, BlendsWidthAndHeightRatiosGeometrically) {
  struct Case {
    int w, h;
    float match, expected;
  } cases[] = {
      {1280, 720, 0.5f, 1},                      // the reference itself
      {2560, 1440, 0.3f, 2},                     // same aspect: match does not matter
      {2560, 720, 0, 2},                         // match width
      {2560, 720, 1, 1},                         // match height
      {2560, 720, 0.5f, std::sqrt(2.0f)},        // halfway in log space, not (2 + 1) / 2
      {2340, 1080, 1, 1.5f},                     // a tall phone held sideways, by height
      {0, 720, 0.5f, 1},                         // minimised window: no zero or infinite scale
      {1280, 720, 3, 1},                         // match outside 0..1 is clamped
  };
  Canvas c;
  for (const Case& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFor(k.w, k.h), k.expected, 1e-4f) << k.w << "x" << k.h << " match " << k.match;
  }
}

// The race HUD's canvas: matched by height, a reference pixel at least 1/240 inch, laid out down
// to 1280x660 reference pixels.
TEST(CanvasScale, GrowsOnADenseDisplayAsFarAsTheLayoutHolds) {
  struct Case {
    int w, h;
    float dpi, expected;
  } cases[] = {
      {1280, 720, 96, 1},                // a desktop window: as without the density
      {1280, 720, 0, 1},                 // density unknown
      {2560, 1440, 96, 2},               // a big window keeps its screen scale, never shrinks
      {2340, 1080, 300, 1.5f},           // 300/240 = 1.25 is under the screen's own 1.5
      {2340, 1080, 400, 1080 / 660.0f},  // 400/240 = 1.67, held where 660 reference pixels stay
      {2340, 1080, 380, 380 / 240.0f},   // under that bound the density itself
      {1080, 607, 400, 1080 / 1280.0f},  // a letterboxed band is already as narrow as the layout goes
      {1280, 720, 2000, 1},              // a desktop claiming any density: at 16:9 it cannot grow
      {2268, 1080, 400, 1080 / 660.0f},  // beside a cutout
      {2340, 1080, -5, 1.5f},            // nonsense density: ignored
  };
  Canvas c;
  c.matchWidthOrHeight = 1;
  c.referenceDpi = 240;
  c.minReferenceSize = {1280, 660};
  for (const Case& k : cases)
    EXPECT_NEAR(c.scaleFor(k.w, k.h, k.dpi), k.expected, 1e-4f) << k.w << "x" << k.h << " at " << k.dpi << " dpi";
  // A canvas that does not follow the density keeps the screen's scale at any.
  c.referenceDpi = 0;
  EXPECT_NEAR(c.scaleFor(2340, 1080, 400), 1.5f, 1e-4f);
}

class UiLayout : public ::testing::Test {
 protected:
  UiLayout() : scene(fx.emptyScene()) {
    canvasObj = &scene.createObject("Canvas");
    canvas = &canvasObj->addComponent<Canvas>();
  }
  UiRect& rect(SceneObject& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject& o = scene.createObject("E", &parent);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = aMin;
    r.anchorMax = aMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
  }
  static void expectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
  }
  test::EngineFixture fx;
  Scene& scene;
  SceneObject* canvasObj;
  Canvas* canvas;
};

TEST_F(UiLayout, AnchorsPivotAndOffsetPlaceTheRectWithYUpInsideAYDownScreen) {
  // Centred 100x100.
  expectRect(rect(*canvasObj, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}).screenRect(1280, 720), 590, 310, 100, 100);
  // Bottom-left corner, 10 right and 20 up: its top edge is 70 px above the screen's bottom.
  expectRect(rect(*canvasObj, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}).screenRect(1280, 720), 10, 650, 200, 50);
  // Top-right corner, pivot at its own top right, pulled 10 left and 10 down.
  expectRect(rect(*canvasObj, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}).screenRect(1280, 720), 1170, 10, 100, 40);
  // Stretched to the parent with a 10 px margin all round.
  expectRect(rect(*canvasObj, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}).screenRect(1280, 720), 10, 10, 1260, 700);
}

TEST_F(UiLayout, OffsetsAndSizesScaleWithTheCanvasButAnchorsFollowTheScreen) {
  UiRect& r = rect(*canvasObj, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50});
  // Twice the reference in both directions: everything doubles.
  expectRect(r.screenRect(2560, 1440), 20, 1440 - 40 - 100, 400, 100);
  // A wider phone matched by height keeps sizes and still sits on the bottom-left corner.
  canvas->matchWidthOrHeight = 1;
  expectRect(r.screenRect(1560, 720), 10, 650, 200, 50);
}

TEST_F(UiLayout, RectsFollowTheEnginesDisplayDensity) {
  canvas->matchWidthOrHeight = 1;
  canvas->referenceDpi = 240;
  canvas->minReferenceSize = {1280, 660};
  const UiRect& r = rect(*canvasObj, {1, 0}, {1, 0}, {0.5f, 0.5f}, {-100, 100}, {88, 88});
  expectRect(r.screenRect(2340, 1080), 2340 - 150 - 44 * 1.5f, 1080 - 150 - 44 * 1.5f, 132, 132);
  fx.engine().setDisplayDpi(400);
  const float s = 1080 / 660.0f;
  expectRect(r.screenRect(2340, 1080), 2340 - (100 + 44) * s, 1080 - (100 + 44) * s, 88 * s, 88 * s);
  fx.engine().setDisplayDpi(0);
}

TEST_F(UiLayout, ChildrenLayOutInTheirParentAndAnObjectWithoutRectFillsItsParent) {
  UiRect& panel = rect(*canvasObj, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {400, 200});  // bottom-right 400x200
  SceneObject& group = scene.createObject("Group", &panel.object());             // no rect: the panel's
  UiRect& child = rect(group, {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 50});         // panel's top-left
  expectRect(uiScreenRect(group, 1280, 720), 880, 520, 400, 200);
  expectRect(child.screenRect(1280, 720), 885, 525, 50, 50);
  // A scaled canvas scales the nested offsets too.
  expectRect(child.screenRect(2560, 1440), 1770, 1050, 100, 100);
}

TEST_F(UiLayout, CanvasGroupsMultiplyAlphaAndAnyNonInteractableGroupWins) {
  SceneObject& outer = scene.createObject("Outer", canvasObj);
  SceneObject& inner = scene.createObject("Inner", &outer);
  SceneObject& leaf = scene.createObject("Leaf", &inner);
  auto& g1 = outer.addComponent<CanvasGroup>();
  auto& g2 = inner.addComponent<CanvasGroup>();
  g1.alpha = 0.5f;
  g2.alpha = 0.4f;
  {
    // Asked for every element of every frame: no list is built on the way up.
    test::AllocationScope scope;
    const float alpha = effectiveAlpha(leaf);
    const bool interactable = effectivelyInteractable(leaf), blocks = effectivelyBlocksRaycasts(leaf);
    if (test::countsAllocations()) {
      EXPECT_EQ(scope.count(), 0u);
    }
    EXPECT_TRUE(interactable && blocks);
    EXPECT_NEAR(alpha, 0.2f, 1e-6f);
  }
  EXPECT_NEAR(effectiveAlpha(outer), 0.5f, 1e-6f);
  EXPECT_TRUE(effectivelyInteractable(leaf));
  g1.interactable = false;  // the outer one alone switches the whole branch off
  EXPECT_FALSE(effectivelyInteractable(leaf));
  EXPECT_TRUE(effectivelyInteractable(*canvasObj));
  g2.blocksRaycasts = false;
  EXPECT_FALSE(effectivelyBlocksRaycasts(leaf));
  EXPECT_TRUE(effectivelyBlocksRaycasts(outer));
  g1.setEnabled(false);  // a disabled group has no say
  EXPECT_TRUE(effectivelyInteractable(leaf));
  EXPECT_NEAR(effectiveAlpha(leaf), 0.4f, 1e-6f);
}

}  // namespace
}  // namespace wr
