// The component lifecycle, pinned down once for the whole engine with a component that records
// every call it receives.
#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// Recorder components append "label:event" strings to the vector this points at, and the tests
// compare that journal with an exact expected order. Each test loads or builds a small scene,
// steps the engine, and empties the journal with take(), so a comparison covers only the calls
// since the last one. The pointer has to be set before any Recorder comes to life, because it is
// dereferenced unchecked.
std::vector<std::string>* gJournal = nullptr;

struct Recorder : Component {
  std::string label;
  void note(const char* what) { gJournal->push_back(label + ":" + what); }
  void created() override { note("created"); }
  void enabled() override { note("enabled"); }
  void disabled() override { note("disabled"); }
  void begin() override { note("begin"); }
  void physicsTick() override { note("physics"); }
  void frameTick() override { note("frame"); }
  void lateTick() override { note("late"); }
  // Lets scene text set the label. The expected "A:created" entries also require fields to be
  // filled in before created() runs.
  static void describe(ComponentFields<Recorder>& f) { f.field("label", &Recorder::label); }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::global().add<Recorder>("Recorder");
    gJournal = &journal;
  }
  void TearDown() override { gJournal = nullptr; }
  // Returns the entries so far and leaves the journal empty. Calling it without using the result
  // discards setup noise.
  std::vector<std::string> take() { return std::exchange(journal, {}); }
  std::vector<std::string> journal;
  test::EngineFixture fx;
};

// Two objects in file order, a child between them, and an inactive object.
constexpr const char* kScene = R"({
  "name": "Order",
  "objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "A"}],
     "children": [{"name": "A1", "components": [{"type": "Recorder", "label": "A1"}]}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "B"}]},
    {"name": "Sleeper", "active": false, "components": [{"type": "Recorder", "label": "S"}]}
  ]
})";

TEST_F(Lifecycle, CreatedThenEnabledThenBeginThenTicksInSceneOrder) {
  fx.sceneFromText(kScene);
  // Each object is created and enabled before the next one is created, parents before children and
  // A's child before B. Sleeper leaves no entry.
  EXPECT_EQ(take(), (std::vector<std::string>{"A:created", "A:enabled", "A1:created", "A1:enabled", "B:created", "B:enabled"}));
  fx.engine().frame(0.02);  // exactly one physics step at scale 1
  // Phases run across the whole scene in turn: every begin comes before the first physics step,
  // and every frame tick before the first late tick.
  EXPECT_EQ(take(), (std::vector<std::string>{"A:begin", "A1:begin", "B:begin", "A:physics", "A1:physics", "B:physics",
                                              "A:frame", "A1:frame", "B:frame", "A:late", "A1:late", "B:late"}));
}

TEST_F(Lifecycle, AnInactiveObjectIsCreatedOnlyWhenFirstActivated) {
  Scene& scene = fx.sceneFromText(kScene);
  fx.frames(2);
  take();
  SceneObject* sleeper = scene.findByPath("Sleeper");
  ASSERT_NE(sleeper, nullptr);
  EXPECT_EQ(scene.find("Sleeper"), nullptr) << "inactive objects are not found by name";
  sleeper->setActive(true);
  // Both calls happen inside setActive, before any frame runs; begin waits for the next frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"S:created", "S:enabled"}));
  fx.engine().frame(0.02);
  auto calls = take();
  ASSERT_GE(calls.size(), 1u);
  // Only the first entry is compared, since A and B tick in this frame as well.
  EXPECT_EQ(calls.front(), "S:begin");
  sleeper->setActive(false);
  sleeper->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"S:disabled", "S:enabled"})) << "created and begin run once only";
}

TEST_F(Lifecycle, ADeactivatedObjectReceivesNoTicksAndItsChildrenStopToo) {
  Scene& scene = fx.sceneFromText(kScene);
  fx.frames(1);
  take();
  scene.findByPath("A")->setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"A:disabled", "A1:disabled"}));
  // A1 was never switched off itself; it counts as inactive because its parent is.
  EXPECT_FALSE(scene.findByPath("A/A1")->activeInHierarchy());
  fx.engine().frame(0.02);
  for (const std::string& call : take()) EXPECT_EQ(call.substr(0, 2), "B:") << call;
}

// The label is set in the constructor because it must be in place by the time created() is
// recorded.
struct NewRecorder : Recorder {
  NewRecorder() { label = "N"; }
};

TEST_F(Lifecycle, ObjectsCreatedDuringATickJoinFromTheNextPhase) {
  Scene& scene = fx.emptyScene();
  struct Spawner : Component {
    void frameTick() override {
      // Without this guard every later frame would spawn another object.
      if (spawned) return;
      spawned = true;
      SceneObject& o = scene().createObject("Spawned");
      o.addComponent<NewRecorder>();
    }
    bool spawned = false;
  };
  scene.createObject("Spawner").addComponent<Spawner>();
  fx.engine().frame(0.02);
  // The spawned object begins and gets its late tick within the same frame, but no frame tick, as
  // that phase was already under way.
  EXPECT_EQ(take(), (std::vector<std::string>{"N:created", "N:enabled", "N:begin", "N:late"}));
}

TEST_F(Lifecycle, ADisabledComponentIsCreatedButNeitherEnabledNorTicked) {
  fx.sceneFromText(R"({"name": "D", "objects": [{"name": "X", "components": [{"type": "Recorder", "label": "X", "enabled": false}]}]})");
  fx.frames(2);
  // The object is active and only its component is switched off, so created() still runs, unlike
  // for Sleeper. Two frames give begin and the ticks time to show up if they were wrongly sent.
  EXPECT_EQ(take(), (std::vector<std::string>{"X:created"}));
}

}  // namespace
}  // namespace wr
