// Scenes and templates as data: building from files, references, errors, and scene loading
// requests landing at the end of the frame.
#include <set>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/component_registry.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

int gEntered = 0;

struct TestMarker : Component {
  std::string note;
  float speed = 0;
  std::vector<SceneObject*> targets;
  TestMarker* partner = nullptr;
  Transform* anchor = nullptr;
  PrefabRef crate;
  Quat turn{1, 0, 0, 0};
  Color tint;
  int counter = 0;  // internal
  void created() override { ++gEntered; }
  void Bump() { ++counter; }
  void BumpBy(int n) { counter += n; }
  static void describe(ComponentFields<TestMarker>& f) {
    f.field("note", &TestMarker::note).field("speed", &TestMarker::speed).field("targets", &TestMarker::targets);
    f.field("partner", &TestMarker::partner).field("anchor", &TestMarker::anchor).field("template", &TestMarker::crate);
    f.field("turn", &TestMarker::turn).field("tint", &TestMarker::tint);
    f.inspect("counter", &TestMarker::counter);
    f.action("Bump", &TestMarker::Bump).action("BumpBy", &TestMarker::BumpBy);
  }
};

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::global().add<TestMarker>("TestMarker");
    gEntered = 0;
  }
  test::EngineFixture fx{WR_TEST_DATA_DIR "/core"};
};

TEST_F(SceneFiles, FieldsAndReferencesAreFilledFromTheFile) {
  Scene& scene = fx.sceneFromText(R"({
    "name": "Refs",
    "objects": [
      {"name": "Hub", "tag": "Finish", "layer": 3, "rotation": [0, 90, 0], "components": [
        {"type": "TestMarker", "note": "hub", "speed": 2.5, "targets": ["Hub/Spoke", "Rim"], "partner": "Rim",
         "anchor": "Hub/Spoke", "turn": [0, 45, 0], "tint": "#ff8000"}],
       "children": [{"name": "Spoke", "position": [0, 0, 2]}]},
      {"name": "Rim", "components": [{"type": "TestMarker", "note": "rim"}]}
    ]})");
  SceneObject* hub = scene.find("Hub");
  ASSERT_NE(hub, nullptr);
  auto* m = hub->getComponent<TestMarker>();
  EXPECT_EQ(m->note, "hub");
  EXPECT_FLOAT_EQ(m->speed, 2.5f);
  ASSERT_EQ(m->targets.size(), 2u);
  EXPECT_EQ(m->targets[0]->path(), "Hub/Spoke");
  EXPECT_EQ(m->partner, scene.find("Rim")->getComponent<TestMarker>());
  EXPECT_EQ(&m->anchor->object(), scene.findByPath("Hub/Spoke"));
  EXPECT_NEAR(math::eulerAngles(m->turn).y, 45, 1e-3);
  EXPECT_NEAR(m->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_EQ(hub->tag(), "Finish");
  EXPECT_EQ(hub->layer(), 3);
  EXPECT_EQ(scene.findWithTag("Finish"), hub);
  // The child sits 2 m along the parent's forward, which the parent's yaw turns to +X.
  const Vec3 spoke = scene.findByPath("Hub/Spoke")->transform().position();
  EXPECT_NEAR(spoke.x, 2, 1e-5);
  EXPECT_NEAR(spoke.z, 0, 1e-5);
}

TEST_F(SceneFiles, ABadFileFailsWithAMessageNamingFileObjectAndField) {
  struct Case {
    const char* json;
    std::vector<const char*> mentions;
  };
  const Case cases[] = {
      {R"({"name": "S", "objects": [{"name": "Hub", "components": [{"type": "TestMarker", "sped": 1}]}]})",
       {"bad.json", "object 'Hub'", "TestMarker", "'sped'", "unknown field"}},
      {R"({"name": "S", "objects": [{"name": "Hub", "components": [{"type": "TestMarker", "partner": "Nowhere/Else"}]}]})",
       {"bad.json", "object 'Hub'", "'partner'", "Nowhere/Else"}},
      {R"({"name": "S", "objects": [{"name": "Hub", "children": [{"name": "Kid", "components": [{"type": "TestMarker", "partner": "Hub"}]}]}]})",
       {"object 'Hub/Kid'", "'partner'", "has no TestMarker"}},
      {R"({"name": "S", "objects": [{"name": "Hub", "components": [{"type": "TestMarker", "speed": "fast"}]}]})",
       {"'speed'", "expected a number"}},
      {R"({"name": "S", "objects": [{"name": "Hub", "components": [{"type": "NoSuchThing"}]}]})",
       {"object 'Hub'", "unknown component type \"NoSuchThing\""}},
      {R"({"name": "S", "objects": [{"name": "Hub", "components": [{"type": "TestMarker", "counter": 3}]}]})",
       {"'counter'", "not set by the scene"}},
      {R"({"name": "S", "objects": [{"name": "Hub", "colour": 1}]})", {"object 'Hub'", "unknown key \"colour\""}},
      {R"({"name": "S", "objects": [{"name": "Hub", "components": [{"type": "TestMarker", "template": "prefabs/missing.json"}]}]})",
       {"'template'", "prefabs/missing.json"}},
      {R"({"name": "S", "objects": [ {"name": "Hub",  ]})", {"bad.json", "not valid JSON"}},
  };
  for (const Case& c : cases) {
    const std::string error = fx.loadError(c.json);
    ASSERT_FALSE(error.empty()) << c.json;
    for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
  }
}

TEST_F(SceneFiles, TemplatesAreCopiedWithTheirOwnReferences) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  ASSERT_TRUE(fx.engine().loadSceneNow("First"));
  Scene& scene = *fx.engine().activeScene();
  auto* spawner = scene.find("Spawner")->getComponent<TestMarker>();
  ASSERT_TRUE(spawner->crate);
  SceneObject* a = scene.instantiate(*spawner->crate.prefab, {5, 0, 0}, math::euler(0, 180, 0));
  SceneObject* b = scene.instantiate(*spawner->crate.prefab, {-5, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  auto* ma = a->getComponent<TestMarker>();
  EXPECT_EQ(&ma->partner->object(), a->findChild("Lid")) << "a copy's references point into that copy";
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_NEAR(a->transform().position().x, 5, 1e-5);
  EXPECT_EQ(gEntered, 1 + 2 + 2) << "copies are created at once in a live scene";
}

// A number that names no value of the enum would leave the component in a state that no code
// handles (a vehicle with drive type 7 loads and never moves), so every enum field that a scene
// can set refuses it.
TEST_F(SceneFiles, EveryEnumFieldRefusesANumberOutsideItsValues) {
  registerGameComponents();
  std::set<std::string> swept;
  for (const ComponentType& type : ComponentRegistry::global().types()) {
    for (const FieldInfo& field : type.fields) {
      if (field.enumValues == 0 || !field.settable) continue;
      swept.insert(type.name + "." + field.name);
      auto scene = [&](const std::string& value) {
        return R"({"name": "S", "objects": [{"name": "Thing", "children": [{"name": "Part", "components": [{"type": ")" +
               type.name + R"(", ")" + field.name + R"(": )" + value + "}]}]}]}";
      };
      EXPECT_EQ(fx.loadError(scene("0")), "") << type.name << "." << field.name;
      EXPECT_EQ(fx.loadError(scene(std::to_string(field.enumValues - 1))), "") << type.name << "." << field.name;
      // 2^32 and 2^64 - 1 are what a narrowing read would have wrapped into the range.
      for (const std::string& bad : {std::to_string(field.enumValues), std::string("-1"), std::string("4294967296"),
                                    std::string("18446744073709551615"), std::string("1.0")}) {
        const std::string error = fx.loadError(scene(bad));
        SCOPED_TRACE(type.name + "." + field.name + " = " + bad + ": " + error);
        for (const std::string& m : {std::string("bad.json"), std::string("object 'Thing/Part'"), "component " + type.name,
                                     "field '" + field.name + "'"})
          EXPECT_NE(error.find(m), std::string::npos) << m;
      }
    }
  }
  for (const char* f : {"CarController.m_CarDriveType", "CarController.m_SpeedType", "TextLabel.align", "Light.lightType",
                        "MeshRenderer.mesh", "Minimap.filterMode", "TouchAxisControl.style"})
    EXPECT_TRUE(swept.count(f)) << f << " was not swept";
}

TEST_F(SceneFiles, ActionsBoundByNameRunTheOperation) {
  Scene& scene = fx.sceneFromText(R"({"name": "A", "objects": [{"name": "Hub", "components": [{"type": "TestMarker"}]}]})");
  auto* m = scene.find("Hub")->getComponent<TestMarker>();
  const ComponentType* type = ComponentRegistry::global().find("TestMarker");
  type->findAction("Bump")->invoke(*m, 0);
  type->findAction("BumpBy")->invoke(*m, 4);
  EXPECT_EQ(m->counter, 5);
}

struct Loader : Component {
  std::string target;
  bool async = false;
  bool ranAfterRequest = false;
  int requests = 1;
  void frameTick() override {
    for (int i = 0; i < requests; ++i) {
      if (async)
        engine().loadSceneAsync(target);
      else
        engine().loadScene(target);
    }
    ranAfterRequest = true;
    requests = 0;
  }
};

TEST_F(SceneFiles, APlainLoadLandsAtTheEndOfTheFrameThatAskedForIt) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  ASSERT_TRUE(fx.engine().loadSceneNow("First"));
  Scene* first = fx.engine().activeScene();
  auto& loader = first->find("Spawner")->addComponent<Loader>();
  loader.target = "Second";
  bool lateTickSawFirst = false;
  struct Late : Component {
    bool* saw = nullptr;
    void lateTick() override { *saw = scene().name() == "First"; }
  };
  first->createObject("Late").addComponent<Late>().saw = &lateTickSawFirst;
  fx.engine().frame(1.0 / 60);
  EXPECT_TRUE(lateTickSawFirst) << "the rest of the frame still ran in the old scene";
  EXPECT_EQ(fx.engine().activeScene()->name(), "Second");
  EXPECT_EQ(fx.engine().activeScene()->buildIndex(), 1);
}

TEST_F(SceneFiles, TwoAsynchronousLoadsOfTheSameSceneEnterItOnce) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  ASSERT_TRUE(fx.engine().loadSceneNow("Second"));
  auto& loader = fx.engine().activeScene()->find("Marker")->addComponent<Loader>();
  loader.target = "First";
  loader.async = true;
  loader.requests = 2;
  gEntered = 0;
  fx.engine().frame(1.0 / 60);
  EXPECT_EQ(fx.engine().activeScene()->name(), "Second") << "an asynchronous load lands a frame or more later";
  fx.engine().activeScene()->find("Marker")->getComponent<Loader>()->requests = 1;  // asks once more next frame
  fx.engine().frame(1.0 / 60);
  fx.frames(3);
  EXPECT_EQ(fx.engine().activeScene()->name(), "First");
  EXPECT_EQ(gEntered, 1) << "the scene was entered once";
}

TEST_F(SceneFiles, ABrokenSceneLeavesTheGameWhereItWas) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  ASSERT_TRUE(fx.engine().loadSceneNow("Second"));
  std::vector<std::string> errors;
  fx.engine().log().addSink([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  fx.engine().loadScene("Broken");
  fx.engine().loadScene("NoSuchScene");
  fx.frames(1);
  EXPECT_EQ(fx.engine().activeScene()->name(), "Second");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("NoSuchScene"), std::string::npos);
  EXPECT_NE(errors[1].find("scenes/broken.json"), std::string::npos);
  EXPECT_NE(errors[1].find("'nope'"), std::string::npos);
}

}  // namespace
}  // namespace wr
