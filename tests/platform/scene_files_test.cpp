// Scenes and templates as data: building from files, references, errors, and scene loading
// requests landing at the end of the frame.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/component_registry.h"
#include "support/engine_fixture.h"
#include "support/object_snapshot.h"

namespace wr {
namespace {

// The tests feed scene text or files from the core data directory to an engine held by the
// fixture, then check the objects that came out, the wording of the error, or which scene is
// active afterwards. TestMarker is the component most of them place in scenes, with fields of many
// kinds, and this counter goes up each time one is created, which shows how often a scene or a
// copy came to life. The fixture sets it back to zero before each test. Loader asks for scene
// changes from inside a frame, so that their timing can be checked.
int gEntered = 0;

// It has a field for each kind of value the tests set from a file: text, number, a list of
// objects, a component, a transform, a template, a rotation and a colour.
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
  // The strings are the keys used in the scene text, and they need not match the members:
  // "template" fills crate.
  static void describe(ComponentFields<TestMarker>& f) {
    f.field("note", &TestMarker::note).field("speed", &TestMarker::speed).field("targets", &TestMarker::targets);
    f.field("partner", &TestMarker::partner).field("anchor", &TestMarker::anchor).field("template", &TestMarker::crate);
    f.field("turn", &TestMarker::turn).field("tint", &TestMarker::tint);
    // An inspected field is listed but cannot be set from a file. The error cases below rely on
    // this: giving "counter" a value must be refused.
    f.inspect("counter", &TestMarker::counter);
    f.action("Bump", &TestMarker::Bump).action("BumpBy", &TestMarker::BumpBy);
  }
};

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is global and outlives the fixture, so the same name is added again before each
    // test. It has to be there before a scene that uses it is read.
    ComponentRegistry::global().add<TestMarker>("TestMarker");
    gEntered = 0;
  }
  test::EngineFixture fx{WR_TEST_DATA_DIR "/core"};
};

// "Hub" names "Rim", which comes later in the file, and its own child, so references can be
// resolved only once all the objects exist.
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
  // The file names an object, but the field points to a component, so the reference ends at the
  // TestMarker on "Rim", not at the object.
  EXPECT_EQ(m->partner, scene.find("Rim")->getComponent<TestMarker>());
  EXPECT_EQ(&m->anchor->object(), scene.findByPath("Hub/Spoke"));
  // A rotation is written as three angles in degrees and stored as a quaternion, so it is turned
  // back into angles to compare it.
  EXPECT_NEAR(math::eulerAngles(m->turn).y, 45, 1e-3);
  // The green byte of "#ff8000" is 0x80, which is 128 of 255, or about 0.502.
  EXPECT_NEAR(m->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_EQ(hub->tag(), "Finish");
  EXPECT_EQ(hub->layer(), 3);
  EXPECT_EQ(scene.findWithTag("Finish"), hub);
  // The child sits 2 m along the parent's forward, which the parent's yaw turns to +X.
  const Vec3 spoke = scene.findByPath("Hub/Spoke")->transform().position();
  EXPECT_NEAR(spoke.x, 2, 1e-5);
  EXPECT_NEAR(spoke.z, 0, 1e-5);
}

TEST_F(SceneFiles, AReferenceToANameThatSiblingsShareTakesTheFirstOfThem) {
  Scene& scene = fx.sceneFromText(R"({"name": "Twins", "objects": [
      {"name": "Twin", "tag": "First", "children": [{"name": "Arm"}, {"name": "Arm", "tag": "Second"}]},
      {"name": "Twin", "tag": "Second"},
      {"name": "User", "components": [{"type": "TestMarker", "targets": ["Twin", "Twin/Arm"]}]}]})");
  const auto& targets = scene.find("User")->getComponent<TestMarker>()->targets;
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0]->tag(), "First");
  EXPECT_EQ(targets[1], scene.roots()[0]->children()[0]);
}

// Each case holds one mistake and the pieces of text its message must contain. The pieces are
// looked for separately, so their order and the words between them are free to change.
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
    // The error is empty if the scene loaded. That stops the test, while a missing piece of text
    // is only noted, so that one run shows all of them.
    const std::string error = fx.loadError(c.json);
    ASSERT_FALSE(error.empty()) << c.json;
    for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
  }
}

// The template comes from a field of the "Spawner" object, so this also covers a template
// reference read from a scene file.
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
  // Were the reference shared with the template or with another copy, it would not lead to this
  // copy's own "Lid".
  EXPECT_EQ(&ma->partner->object(), a->findChild("Lid")) << "a copy's references point into that copy";
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_NEAR(a->transform().position().x, 5, 1e-5);
  // One marker came with the scene "First", and each of the two copies brought two, on its root
  // and on its "Lid", making 5.
  EXPECT_EQ(gEntered, 1 + 2 + 2) << "copies are created at once in a live scene";
}

// A scene with a "Path" to point at and one copy of the wagon template, "Car1", carrying the
// given overrides.
std::string wagonScene(const std::string& overrides) {
  // The text is pasted in as it stands, brackets included, so a case can also pass something that
  // is not an array.
  return R"({"name": "S", "objects": [{"name": "Path", "children": [{"name": "P1"}]},
    {"prefab": "prefabs/wagon.json", "name": "Car1", "position": [4, 0, 0], "overrides": )" +
         overrides + "}]}";
}

TEST_F(SceneFiles, ACopyOverridesFieldsOfItsTemplateAndPointsIntoItsScene) {
  Scene& scene = fx.sceneFromText(R"({"name": "S", "objects": [
    {"name": "Path", "children": [{"name": "P1"}]},
    {"prefab": "prefabs/fast_wagon.json", "name": "Car1", "overrides": [
      {"component": "TestMarker", "anchor": "Path", "note": "car one"},
      {"object": "Axle/Wheel", "component": "TestMarker", "speed": 5, "enabled": false},
      {"object": "Axle", "tag": "Finish"},
      {"object": ".", "components": [{"type": "TestMarker", "note": "extra", "partner": "Car1/Lid/Handle"}]}]},
    {"prefab": "prefabs/fast_wagon.json", "name": "Car2"}]})");
  SceneObject* car1 = scene.find("Car1");
  ASSERT_NE(car1, nullptr);
  auto markers = car1->getComponents<TestMarker>();
  ASSERT_EQ(markers.size(), 2u) << "the added component comes after the template's own";
  TestMarker& root = *markers[0];
  EXPECT_EQ(root.note, "car one");
  EXPECT_FLOAT_EQ(root.speed, 9) << "what the derived template set and the copy left alone";
  EXPECT_EQ(&root.anchor->object(), scene.findByPath("Path")) << "an override's reference points into the scene";
  EXPECT_EQ(&root.partner->object(), scene.findByPath("Car1/Lid")) << "the template's own references stay in the copy";
  ASSERT_EQ(root.targets.size(), 2u);
  EXPECT_EQ(root.targets[0]->path(), "Car1/Axle/Wheel");
  EXPECT_EQ(root.targets[1]->path(), "Car1/Lid/Handle") << "a derived template points at what it added";
  EXPECT_EQ(markers[1]->note, "extra");
  EXPECT_EQ(&markers[1]->partner->object(), scene.findByPath("Car1/Lid/Handle"));

  auto wheel = scene.findByPath("Car1/Axle/Wheel")->getComponents<TestMarker>();
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0]->note, "tyre");
  EXPECT_FLOAT_EQ(wheel[0]->speed, 5) << "no index: the first of its type";
  EXPECT_FALSE(wheel[0]->isEnabled());
  EXPECT_TRUE(wheel[1]->isEnabled());
  EXPECT_EQ(wheel[1]->note, "alloy");
  EXPECT_FLOAT_EQ(wheel[1]->speed, 3);
  EXPECT_EQ(&wheel[1]->partner->object(), scene.findByPath("Car1/Lid"));
  EXPECT_NEAR(scene.findByPath("Car1/Axle")->transform().localPosition().z, 3, 1e-6);
  EXPECT_EQ(scene.findByPath("Car1/Axle")->tag(), "Finish");
  EXPECT_EQ(scene.findByPath("Car2/Axle")->tag(), "Untagged");
  EXPECT_EQ(scene.findByPath("Car1/Lid/Handle")->getComponent<TestMarker>()->partner, &root)
      << "\".\" in a derived template is the copy's root";

  // Another copy of the same template carries none of the first one's overrides.
  SceneObject* car2 = scene.find("Car2");
  auto other = car2->getComponents<TestMarker>();
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0]->note, "wagon");
  EXPECT_EQ(other[0]->anchor, nullptr);
  EXPECT_EQ(&other[0]->partner->object(), scene.findByPath("Car2/Lid"));
  EXPECT_FLOAT_EQ(scene.findByPath("Car2/Axle/Wheel")->getComponent<TestMarker>()->speed, 2);

  // Made at run time, a derived template gives what a copy of it in the scene gives.
  const Prefab& fast = fx.engine().sceneLoader().prefab("prefabs/fast_wagon.json");
  SceneObject* made = scene.instantiate(fast, {0, 0, 9}, Quat(1, 0, 0, 0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name(), "FastWagon");
  nlohmann::json a = test::snapshot(*made), b = test::snapshot(*car2);
  a.erase("name");
  b.erase("name");
  EXPECT_EQ(a, b) << a.dump(1) << "\n---\n" << b.dump(1);
}

TEST_F(SceneFiles, ABadOverrideFailsWithAMessageNamingFileObjectAndField) {
  struct Case {
    std::string overrides;
    std::vector<const char*> mentions;
  };
  // The index counts from 0 among the components of the named type, so with two markers on the
  // wheel 1 is the last valid index and 2 is refused. The cases also fix limits on combining
  // overrides: a reference list cannot be set by two of them, and an object added by a set of
  // overrides cannot be changed by another entry of the same set.
  const Case cases[] = {
      {R"([{"object": "Nope", "component": "TestMarker", "speed": 1}])", {"bad.json", "object 'Car1'", "no object at 'Nope'"}},
      {R"([{"object": "Lid", "component": "MeshRenderer", "size": [1, 1, 1]}])", {"object 'Car1/Lid'", "no MeshRenderer"}},
      {R"([{"object": "Axle/Wheel", "component": "TestMarker", "index": 2, "speed": 1}])",
       {"object 'Car1/Axle/Wheel'", "TestMarker component #2", "there are 2"}},
      {R"([{"object": "Axle/Wheel", "component": "TestMarker", "index": -1}])", {"object 'Car1/Axle/Wheel'", "\"index\"", "0 or more"}},
      {R"([{"object": "Axle/Wheel", "component": "TestMarker", "index": 1, "sped": 1}])",
       {"bad.json", "object 'Car1/Axle/Wheel'", "component TestMarker #1", "field 'sped'", "unknown field"}},
      {R"([{"component": "TestMarker", "speed": "fast"}])", {"object 'Car1'", "component TestMarker", "field 'speed'", "expected a number"}},
      {R"([{"component": "TestMarker", "counter": 1}])", {"field 'counter'", "not set by the scene"}},
      // In a scene the paths are the scene's, not the template's.
      {R"([{"component": "TestMarker", "partner": "Lid"}])", {"object 'Car1'", "field 'partner'", "no object at path 'Lid'"}},
      {R"([{"component": "TestMarker", "targets": ["Path"]}, {"component": "TestMarker", "targets": ["Path/P1"]}])",
       {"object 'Car1'", "field 'targets'", "earlier override"}},
      {R"([{"object": "Lid", "children": [{"name": "Knob", "components": [{"type": "TestMarker", "targets": ["Path"]}]}]},
           {"object": "Lid/Knob", "component": "TestMarker", "targets": ["Path/P1"]}])",
       {"object 'Car1/Lid/Knob'", "added by these overrides"}},
      {R"([{"position": [1, 2, 3]}])", {"object 'Car1'", "\"position\"", "set on the copy"}},
      {R"([{"object": "Lid", "colour": 1}])", {"object 'Car1/Lid'", "unknown key \"colour\""}},
      {R"([{"object": 3, "component": "TestMarker"}])", {"object 'Car1'", "\"object\" must be a text"}},
      {R"([{"object": "Lid", "components": [{"type": "NoSuchThing"}]}])", {"object 'Car1/Lid'", "unknown component type \"NoSuchThing\""}},
      {R"([{"object": "Lid", "children": [{"name": "Knob", "components": [{"type": "TestMarker", "partner": "Handle"}]}]}])",
       {"object 'Car1/Lid/Knob'", "field 'partner'", "no object at path 'Handle'"}},
      {R"({"component": "TestMarker"})", {"object 'Car1'", "\"overrides\" must be an array"}},
      {R"(["speed"])", {"object 'Car1'", "each override must be a JSON object"}},
  };
  for (const Case& c : cases) {
    const std::string error = fx.loadError(wagonScene(c.overrides));
    ASSERT_FALSE(error.empty()) << c.overrides;
    for (const char* m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
  }
  // A mistake inside a derived template names that template's file, and a template deriving
  // from itself is caught rather than followed.
  const std::pair<const char*, std::vector<const char*>> templates[] = {
      {"prefabs/bad_wagon.json", {"prefabs/bad_wagon.json", "object 'BadWagon/Axle/Wheel'", "TestMarker #1", "'sped'", "unknown field"}},
      {"prefabs/looping_wagon.json", {"prefabs/looping_wagon.json", "nested too deep"}},
  };
  for (const auto& [file, mentions] : templates) {
    // These scenes carry no overrides, so the error can come only from the template's own file.
    const std::string error =
        fx.loadError(std::string(R"({"name": "S", "objects": [{"prefab": ")") + file + R"(", "name": "Car1"}]})");
    ASSERT_FALSE(error.empty()) << file;
    for (const char* m : mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
  }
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
      // A good value loads, but for the references a type requires, which this scene leaves out.
      for (const std::string& good : {std::string("0"), std::to_string(field.enumValues - 1)}) {
        const std::string error = fx.loadError(scene(good));
        EXPECT_TRUE(error.empty() || error.find("a required reference is not set") != std::string::npos)
            << type.name << "." << field.name << " = " << good << ": " << error;
      }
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
  // An action is called with a number whether or not it takes one. Bump ignores the 0 and adds 1,
  // BumpBy adds its 4, and the counter ends at 5.
  type->findAction("Bump")->invoke(*m, 0);
  type->findAction("BumpBy")->invoke(*m, 4);
  EXPECT_EQ(m->counter, 5);
}

// It sends its requests during the frame tick, either plain or asynchronous, as many as requests
// says.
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
    // The count is used up, so later frames ask for nothing until a test sets it again.
    requests = 0;
  }
};

TEST_F(SceneFiles, APlainLoadLandsAtTheEndOfTheFrameThatAskedForIt) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  ASSERT_TRUE(fx.engine().loadSceneNow("First"));
  Scene* first = fx.engine().activeScene();
  // The component is added to the running scene before the frame starts, so its tick sends the
  // request within that frame.
  auto& loader = first->find("Spawner")->addComponent<Loader>();
  loader.target = "Second";
  bool lateTickSawFirst = false;
  // The late tick comes after the frame tick, so it runs when the request has already been made
  // and records which scene it still belongs to.
  struct Late : Component {
    bool* saw = nullptr;
    void lateTick() override { *saw = scene().name() == "First"; }
  };
  first->createObject("Late").addComponent<Late>().saw = &lateTickSawFirst;
  fx.engine().frame(1.0 / 60);
  EXPECT_TRUE(lateTickSawFirst) << "the rest of the frame still ran in the old scene";
  // The scene is asked for again through the engine, because the pointer taken earlier refers to
  // the scene that has been left.
  EXPECT_EQ(fx.engine().activeScene()->name(), "Second");
  // The index counts from 0, so 1 is the second scene in the build order.
  EXPECT_EQ(fx.engine().activeScene()->buildIndex(), 1);
}

// With the window's fade switched on, a load waits for the screen to go black, counted on the
// engine's real clock (so also at time scale 0), and the new scene comes in from black.
TEST_F(SceneFiles, WithAFadeALoadLandsWhenTheScreenIsBlackAndTheNewSceneComesInFromIt) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  fx.engine().setSceneFade(SceneFade(0.2f, 0.3f));
  ASSERT_TRUE(fx.engine().loadSceneNow("First"));
  EXPECT_FLOAT_EQ(fx.engine().sceneFadeBlackness(), 0) << "a scene loaded outside a frame starts clear";
  fx.engine().setTimeScale(0);
  auto& loader = fx.engine().activeScene()->find("Spawner")->addComponent<Loader>();
  loader.target = "Second";
  const double asked = fx.engine().time().realTime + 0.1;  // the frame that asks, at its start
  fx.engine().frame(0.1);
  EXPECT_TRUE(loader.ranAfterRequest);
  EXPECT_EQ(fx.engine().activeScene()->name(), "First") << "the old scene stays while the screen darkens";
  EXPECT_NEAR(fx.engine().sceneFadeBlackness(), 0, 1e-6) << "the fade starts in the frame that asked";
  fx.engine().frame(0.1);
  EXPECT_EQ(fx.engine().activeScene()->name(), "First");
  EXPECT_NEAR(fx.engine().sceneFadeBlackness(), 0.5, 1e-5);
  fx.engine().frame(0.1);
  EXPECT_EQ(fx.engine().activeScene()->name(), "Second") << "0.2 s after the request, at its frame's end";
  EXPECT_NEAR(fx.engine().time().realTime - asked, 0.2, 1e-9);
  EXPECT_FLOAT_EQ(fx.engine().sceneFadeBlackness(), 1) << "black as it lands";
  fx.engine().frame(0.15);
  EXPECT_NEAR(fx.engine().sceneFadeBlackness(), 0.5, 1e-5);
  fx.engine().frame(0.15);
  EXPECT_FLOAT_EQ(fx.engine().sceneFadeBlackness(), 0) << "clear 0.3 s after the new scene went live";
}

TEST(SceneFadeTiming, ASecondRequestKeepsTheFadeAndOneDuringTheFadeInGoesBackOutFromWhereItIs) {
  SceneFade fade(0.2f, 0.4f);
  EXPECT_TRUE(fade.mayLand(0)) << "nothing requested: nothing to wait for";
  fade.loadRequested(1.0);
  EXPECT_FALSE(fade.mayLand(1.1));
  fade.loadRequested(1.1);  // a later request for another scene: the same fade goes on
  EXPECT_NEAR(fade.blackness(1.15), 0.75, 1e-5);
  EXPECT_TRUE(fade.mayLand(1.2));
  fade.landed(1.2);
  EXPECT_NEAR(fade.blackness(1.3), 0.75, 1e-5);
  fade.loadRequested(1.3);  // from three quarters black, not from clear
  EXPECT_NEAR(fade.blackness(1.3), 0.75, 1e-5);
  EXPECT_TRUE(fade.mayLand(1.35));
  // Lengths that are no number or negative mean no fade; a plain cut.
  for (float bad : {-1.0f, std::nanf(""), 0.0f}) {
    SceneFade none(bad, bad);
    none.loadRequested(0);
    EXPECT_TRUE(none.mayLand(0));
    none.landed(0);
    EXPECT_FLOAT_EQ(none.blackness(0), 0);
  }
}

// Three requests for "First" are made in all, two in one frame and one in the next, while the
// earlier ones are still under way.
TEST_F(SceneFiles, TwoAsynchronousLoadsOfTheSameSceneEnterItOnce) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  ASSERT_TRUE(fx.engine().loadSceneNow("Second"));
  auto& loader = fx.engine().activeScene()->find("Marker")->addComponent<Loader>();
  loader.target = "First";
  loader.async = true;
  loader.requests = 2;
  // It is set to zero after "Second" has loaded, so only markers created from here on count.
  gEntered = 0;
  fx.engine().frame(1.0 / 60);
  EXPECT_EQ(fx.engine().activeScene()->name(), "Second") << "an asynchronous load lands a frame or more later";
  // The first tick set the count to 0, so it is raised again to send one more request.
  fx.engine().activeScene()->find("Marker")->getComponent<Loader>()->requests = 1;  // asks once more next frame
  fx.engine().frame(1.0 / 60);
  // The exact frame of landing is left open; these extra frames also give a wrong second entry
  // time to show up.
  fx.frames(3);
  EXPECT_EQ(fx.engine().activeScene()->name(), "First");
  // "First" holds a single marker, so entering it twice would give 2.
  EXPECT_EQ(gEntered, 1) << "the scene was entered once";
}

TEST_F(SceneFiles, ABrokenSceneLeavesTheGameWhereItWas) {
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  ASSERT_TRUE(fx.engine().loadSceneNow("Second"));
  std::vector<std::string> errors;
  // The sink is added after the good loads, so it collects only errors from the two requests
  // below.
  fx.engine().log().addSink([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  // The first request names a scene whose file has a mistake, the second a name that is not known.
  // Neither may replace the running scene.
  fx.engine().loadScene("Broken");
  fx.engine().loadScene("NoSuchScene");
  fx.frames(1);
  EXPECT_EQ(fx.engine().activeScene()->name(), "Second");
  ASSERT_EQ(errors.size(), 2u);
  // The errors come in the reverse order of the requests: the unknown name is reported first, and
  // the broken file only after it.
  EXPECT_NE(errors[0].find("NoSuchScene"), std::string::npos);
  EXPECT_NE(errors[1].find("scenes/broken.json"), std::string::npos);
  EXPECT_NE(errors[1].find("'nope'"), std::string::npos);
}

}  // namespace
}  // namespace wr
