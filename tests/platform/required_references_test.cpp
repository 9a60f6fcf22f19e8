// A reference a component cannot work without is marked required: a scene, or a copy of a
// template made at run time, that leaves it unset does not load, and the message names the file,
// the object, the component and the field. An optional one is checked where it is used, and the
// log says once that it was missing.
#include <unistd.h>

#include <array>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "platform/log.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct Hook : Component {
  SceneObject* load = nullptr;  // required
  PrefabRef spare;              // required
  Transform* light = nullptr;   // optional
  static void describe(ComponentFields<Hook>& f) {
    f.required("load", &Hook::load).required("spare", &Hook::spare).field("light", &Hook::light);
  }
};

// A fixed list is required whole: every entry must be set.
struct Pulleys : Component {
  std::array<SceneObject*, 2> wheels{};
  static void describe(ComponentFields<Pulleys>& f) { f.required("wheels", &Pulleys::wheels); }
};

class RequiredReferences : public ::testing::Test {
 protected:
  RequiredReferences() {
    ComponentRegistry::global().add<Hook>("Hook");
    ComponentRegistry::global().add<Pulleys>("Pulleys");
    std::filesystem::create_directories(dir / "prefabs");
    // A template naming its own load and spare, and one that leaves its load to each copy.
    write("prefabs/spare.json", R"({"root": {"name": "Spare"}})");
    write("prefabs/whole.json",
          R"({"root": {"name": "Crane", "children": [{"name": "Arm", "components": [{"type": "Hook", "load": "Crate",
              "spare": "prefabs/spare.json"}]}, {"name": "Crate"}]}})");
    write("prefabs/open.json",
          R"({"root": {"name": "Crane", "children": [{"name": "Arm", "components": [{"type": "Hook", "spare": "prefabs/spare.json"}]}]}})");
  }
  ~RequiredReferences() override { std::filesystem::remove_all(dir); }
  void write(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("wr-required-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
  test::EngineFixture fx{dir, dir};
};

TEST_F(RequiredReferences, AnUnsetOneFailsTheLoadNamingFileObjectComponentAndField) {
  struct Case {
    const char* what;
    std::string json;
    std::vector<std::string> mentions;  // empty: the scene loads
  };
  const std::string hook = R"("type": "Hook", "spare": "prefabs/spare.json")";
  const std::vector<Case> cases = {
      {"both set", R"({"name": "S", "objects": [{"name": "Yard", "children": [{"name": "Arm", "components": [{)" + hook +
                       R"(, "load": "Yard"}]}]}]})",
       {}},
      {"left out", R"({"name": "S", "objects": [{"name": "Yard", "children": [{"name": "Arm", "components": [{)" + hook + "}]}]}]}",
       {"bad.json", "object 'Yard/Arm'", "component Hook", "field 'load'", "required"}},
      {"set to nothing", R"({"name": "S", "objects": [{"name": "Arm", "components": [{)" + hook + R"(, "load": ""}]}]})",
       {"bad.json", "object 'Arm'", "field 'load'"}},
      {"a template left out",
       R"({"name": "S", "objects": [{"name": "Arm", "components": [{"type": "Hook", "load": "Arm", "spare": null}]}]})",
       {"field 'spare'"}},
      {"on an inactive object", R"({"name": "S", "objects": [{"name": "Arm", "active": false, "components": [{)" + hook + "}]}]}",
       {"object 'Arm'", "field 'load'"}},
      {"set by the template", R"({"name": "S", "objects": [{"prefab": "prefabs/whole.json"}]})", {}},
      {"set by the copy", R"({"name": "S", "objects": [{"name": "Crate"}, {"prefab": "prefabs/open.json", "name": "Crane",
           "overrides": [{"object": "Arm", "component": "Hook", "load": "Crate"}]}]})",
       {}},
      {"set by neither", R"({"name": "S", "objects": [{"prefab": "prefabs/open.json", "name": "Crane2"}]})",
       {"bad.json", "object 'Crane2/Arm'", "component Hook", "field 'load'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = fx.loadError(c.json);
    if (c.mentions.empty()) {
      EXPECT_EQ(error, "");
    }
    for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
  }
}

TEST_F(RequiredReferences, AFixedListFailsTheLoadWhenAnyEntryIsUnset) {
  const std::pair<const char*, const char*> cases[] = {{"both set", R"(["A", "B"])"},
                                                       {"the second null", R"(["A", null])"},
                                                       {"the first empty", R"(["", "B"])"},
                                                       {"left out", nullptr}};
  for (auto [what, wheels] : cases) {
    SCOPED_TRACE(what);
    const std::string set = wheels ? std::string(R"(, "wheels": )") + wheels : "";
    const std::string error = fx.loadError(R"({"name": "S", "objects": [{"name": "A"}, {"name": "B"}, {"name": "Frame",
        "components": [{"type": "Pulleys")" +
                                           set + "}]}]}");
    if (std::string(what) == "both set") {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find("object 'Frame': component Pulleys: field 'wheels'"), std::string::npos) << error;
    }
  }
}

TEST_F(RequiredReferences, ACopyMadeAtRunTimeWithoutOneIsRefusedAndSaidInTheLog) {
  Scene& scene = fx.sceneFromText(R"({"name": "S", "objects": []})");
  std::vector<std::string> errors;
  fx.engine().log().addSink([&](const LogLine& line) {
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  });
  EXPECT_NE(scene.instantiate(fx.engine().sceneLoader().prefab("prefabs/whole.json"), {}, Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(scene.instantiate(fx.engine().sceneLoader().prefab("prefabs/open.json"), {}, Quat(1, 0, 0, 0)), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("prefabs/open.json: object 'Crane/Arm': component Hook: field 'load'"), std::string::npos) << errors[0];
}

TEST_F(RequiredReferences, AMissingOptionalOneIsSaidOncePerComponentAndField) {
  Scene& scene = fx.sceneFromText(R"({"name": "S", "objects": [{"name": "A", "components": [
      {"type": "Hook", "load": "A", "spare": "prefabs/spare.json"}]}, {"name": "B", "components": [
      {"type": "Hook", "load": "B", "spare": "prefabs/spare.json", "light": "A"}]}]})");
  std::vector<std::string> warnings;
  fx.engine().log().addSink([&](const LogLine& line) {
    if (line.level == LogLevel::Warning) warnings.push_back(line.text);
  });
  const Hook& a = *scene.find("A")->getComponent<Hook>();
  const Hook& b = *scene.find("B")->getComponent<Hook>();
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(a.optionalRef(a.light, "light"));
    EXPECT_TRUE(b.optionalRef(b.light, "light"));
    EXPECT_FALSE(a.found(scene.findWithTag("Beacon"), "the object tagged \"Beacon\""));
  }
  ASSERT_EQ(warnings.size(), 2u) << "once for the field and once for the look-up, on A only";
  EXPECT_NE(warnings[0].find("'A': light is not set"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("'A': the object tagged \"Beacon\" was not found"), std::string::npos) << warnings[1];
}

}  // namespace
}  // namespace wr
