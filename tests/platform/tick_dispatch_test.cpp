// The engine ticks each component only on the hooks its type overrides, in scene order, from
// lists it keeps between phases; a steady frame allocates nothing; finding by type gives the
// results of a walk through the hierarchy.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "support/allocation_counter.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

std::vector<std::string>* gCalls = nullptr;

struct Labelled : Component {
  std::string label;
  void note(const char* what) { gCalls->push_back(label + ":" + what); }
};
struct FrameOnly : Labelled {
  void frameTick() override { note("frame"); }
};
struct LateOnly : Labelled {
  void lateTick() override { note("late"); }
};
struct FrameAndLate : FrameOnly {  // inherits frameTick, adds lateTick
  void lateTick() override { note("late"); }
};
struct PhysicsAndOverlay : Labelled {
  void physicsTick() override { note("physics"); }
  void overlayPass(Overlay&) override { note("overlay"); }
};
struct Idle : Component {
  void begin() override {}
};
struct Blank : Component {
  void frameTick() override {}
};
class Hidden : public Component {  // a private override is still ticked
  void frameTick() override {}
};

TEST(TickDispatch, ATypeIsTickedOnExactlyTheHooksItOverrides) {
  struct Case {
    const char* type;
    unsigned hooks;
    unsigned expected;
  };
  const Case cases[] = {
      {"FrameOnly", tickHooksOf<FrameOnly>(), kFrameTickHook},
      {"LateOnly", tickHooksOf<LateOnly>(), kLateTickHook},
      {"FrameAndLate", tickHooksOf<FrameAndLate>(), kFrameTickHook | kLateTickHook},
      {"PhysicsAndOverlay", tickHooksOf<PhysicsAndOverlay>(), kPhysicsTickHook | kOverlayPassHook},
      {"Idle", tickHooksOf<Idle>(), 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hooks, c.expected) << c.type;
  // Where the compiler cannot see a private override the type gets every hook; either way its
  // frame tick is called.
  EXPECT_NE(tickHooksOf<Hidden>() & kFrameTickHook, 0u);
}

class TickLists : public ::testing::Test {
 protected:
  void SetUp() override { gCalls = &calls; }
  void TearDown() override { gCalls = nullptr; }
  template <class T> T& add(Scene& scene, const std::string& label, SceneObject* parent = nullptr) {
    T& c = scene.createObject(label, parent).addComponent<T>();
    c.label = label;
    return c;
  }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
  test::EngineFixture fx;
};

TEST_F(TickLists, EachHookRunsInSceneOrderOverTheComponentsThatUseIt) {
  Scene& scene = fx.emptyScene();
  add<LateOnly>(scene, "C");
  SceneObject& first = *scene.roots().front();
  add<FrameAndLate>(scene, "B", &first);  // a child of C: after it, before the next root
  add<PhysicsAndOverlay>(scene, "P");
  add<FrameOnly>(scene, "A");
  fx.engine().frame(0.02);  // one physics step at scale 1
  EXPECT_EQ(take(), (std::vector<std::string>{"P:physics", "B:frame", "A:frame", "C:late", "B:late", "P:overlay"}));
}

TEST_F(TickLists, ChangesDuringAPhaseTakeEffectSafelyAndInOrder) {
  Scene& scene = fx.emptyScene();
  // The first one switches the others during its frame tick, and adds a component.
  struct Switcher : FrameOnly {
    SceneObject* off = nullptr;
    SceneObject* on = nullptr;
    bool done = false;
    void frameTick() override {
      FrameOnly::frameTick();
      if (done) return;
      done = true;
      off->setActive(false);
      on->setActive(true);
      for (int i = 0; i < 64; ++i) object().addComponent<Blank>();  // the frame list grows, after this phase
      scene().createObject("Late").addComponent<FrameOnly>().label = "N";
    }
  };
  Switcher& s = add<Switcher>(scene, "S");
  s.off = &add<FrameOnly>(scene, "Off").object();
  s.on = &add<FrameOnly>(scene, "On").object();
  s.on->setActive(false);
  fx.frames(1);
  // "Off" went before its turn; "On" had never begun, so it waits for the next phase; "N" is new.
  EXPECT_EQ(take(), (std::vector<std::string>{"S:frame"}));
  fx.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"S:frame", "On:frame", "N:frame"}));
  s.done = false;
  s.on->setActive(false);
  s.off->setActive(true);
  std::swap(s.off, s.on);
  fx.frames(1);
  // This time the one switched on has begun before and comes later in the order: it ticks in
  // the same phase, as in a walk over the scene; the second "N" joins next time.
  EXPECT_EQ(take(), (std::vector<std::string>{"S:frame", "Off:frame", "N:frame"}));
  fx.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"S:frame", "Off:frame", "N:frame", "N:frame"}));
}

TEST_F(TickLists, ASteadyFrameAllocatesNothing) {
  if (!test::countsAllocations()) GTEST_SKIP() << "no allocation counter in this build";
  Scene& scene = fx.emptyScene();
  struct Waiter : Component {
    int resumed = 0;
    void begin() override {
      startSequence([](Waiter* self) -> TimedSequence {
        for (;;) {
          co_await NextFrame();
          co_await WaitGameSeconds(0.01);
          co_await WaitRealSeconds(0.01);
          co_await NextPhysicsStep();
          co_await EndOfFrame();
          ++self->resumed;
        }
      }(this));
    }
  };
  for (int i = 0; i < 20; ++i) {
    add<FrameAndLate>(scene, "F" + std::to_string(i));
    add<PhysicsAndOverlay>(scene, "P" + std::to_string(i));
  }
  Waiter& waiter = scene.createObject("W").addComponent<Waiter>();
  gCalls = nullptr;
  struct Quiet : Component {
    int ticks = 0;
    void physicsTick() override { ++ticks; }
    void frameTick() override { ++ticks; }
    void lateTick() override { ++ticks; }
    void overlayPass(Overlay&) override { ++ticks; }
  };
  Quiet& quiet = scene.createObject("Q").addComponent<Quiet>();
  // The labelled ones write to the journal, which allocates: keep only the quiet ones ticking.
  for (SceneObject* root : scene.roots())
    if (root->name() != "W" && root->name() != "Q") root->setActive(false);
  fx.frames(10);
  const int ticksBefore = quiet.ticks, resumedBefore = waiter.resumed;
  test::AllocationScope scope;
  fx.frames(60, 0.02);
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_EQ(quiet.ticks - ticksBefore, 60 * 4) << "one physics step in every frame";
  EXPECT_GT(waiter.resumed - resumedBefore, 5);
}

TEST_F(TickLists, FindingByTypeFollowsSceneOrderActivationAndChanges) {
  Scene& scene = fx.emptyScene();
  auto& a = add<FrameOnly>(scene, "A");
  auto& b = add<FrameAndLate>(scene, "B");
  auto& c = add<FrameOnly>(scene, "C", &a.object());
  auto labels = [&] {
    std::string out;
    for (FrameOnly* f : scene.findComponents<FrameOnly>()) out += f->label;
    return out;
  };
  EXPECT_EQ(labels(), "ACB");
  EXPECT_EQ(scene.findComponent<FrameAndLate>(), &b);
  EXPECT_EQ(scene.findComponent<LateOnly>(), nullptr);

  a.object().setActive(false);  // takes its child with it
  EXPECT_EQ(labels(), "B");
  EXPECT_EQ(scene.findComponent<FrameOnly>(), &b);
  a.object().setActive(true);

  b.object().setParent(&c.object());
  EXPECT_EQ(labels(), "ACB");
  c.object().setParent(nullptr);  // C with B below it moves after A
  auto& d = add<FrameOnly>(scene, "D", &a.object());
  EXPECT_EQ(labels(), "ADCB");
  auto& late = scene.createObject("L", &d.object()).addComponent<LateOnly>();
  EXPECT_EQ(scene.findComponent<LateOnly>(), &late);
  int visited = 0;
  scene.forEachComponent<Labelled>([&](Labelled&) { ++visited; });
  EXPECT_EQ(visited, 5);
}

}  // namespace
}  // namespace wr
