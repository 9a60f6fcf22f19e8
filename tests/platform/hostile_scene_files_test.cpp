// Scene, template and build-order files written to bring the game down: each is refused with a
// message naming the file, and nothing else happens (no crash, no hang, no file outside the
// asset folder opened).
#include <unistd.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/asset_file.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// Each test writes its files into a temporary folder of its own, hands the engine scene text or a
// build order that refers to them, and searches the returned error for expected fragments. The
// folder path is both what the helpers write under and what the engine fixture is constructed
// with, so a template path in a scene resolves against the files just written. Files have to be
// written before the load that names them. The last test goes straight to the asset reader,
// without an engine, to exercise its size limit.
class HostileSceneFiles : public ::testing::Test {
 protected:
  HostileSceneFiles() {
    registerGameComponents();
    // Creates the folder itself along with prefabs. The fixture member already holds the path by
    // now, since members are initialised before this body runs.
    std::filesystem::create_directories(dir / "prefabs");
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the target of link.json
  // is left alone.
  ~HostileSceneFiles() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load. It does not create missing folders.
  void write(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }
  // The asset folder is the test's own, and content may not leave it.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("wr-hostile-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Must stay declared after dir, which it is initialised from.
  test::EngineFixture fx{dir, dir};
};

// Repeats whole fragments around the middle: "[", "" and "]" at depth 3 give "[[[]]]". It loops
// rather than recurses, so a depth of 100000 costs no stack here.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// The path goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string withPrefab(const std::string& path) {
  return R"({"name": "S", "objects": [{"prefab": ")" + path + R"(", "name": "Copy"}]})";
}

TEST_F(HostileSceneFiles, AreRefusedWithAMessageNamingTheFileAndWhatIsWrong) {
  write("prefabs/huge.json", R"({"root": {"name": "Huge", "position": [1e400, 0, 0]}})");
  // Eight templates each holding ten copies of the next: 10^8 objects from a few hundred bytes.
  for (int i = 0; i < 8; ++i) {
    std::string children;
    for (int k = 0; k < 10; ++k)
      children += std::string(k ? ", " : "") + (i < 7 ? R"({"prefab": "prefabs/e)" + std::to_string(i + 1) + R"(.json"})"
                                                       : R"({"name": "Leaf"})");
    write("prefabs/e" + std::to_string(i) + ".json", R"({"root": {"name": "E", "children": [)" + children + "]}}");
  }
  // A thousand components on one object, copied past the cap by a scene of a few hundred copies.
  std::string components;
  for (int i = 0; i < 1000; ++i) components += std::string(i ? ", " : "") + R"({"type": "Canvas"})";
  write("prefabs/many.json", R"({"root": {"name": "Many", "components": [)" + components + "]}}");
  std::string copies;
  for (int i = 0; i < 201; ++i) copies += std::string(i ? ", " : "") + R"({"prefab": "prefabs/many.json"})";
  std::filesystem::create_symlink("/etc/passwd", dir / "prefabs" / "link.json");
  std::filesystem::create_directories(dir / "prefabs" / "folder.json");

  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> mentions;
  };
  const std::vector<Case> cases = {
      {"a number beyond double range", R"({"name": "S", "objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
       {"bad.json", "not valid JSON"}},
      {"the same in a template", withPrefab("prefabs/huge.json"), {"prefabs/huge.json", "not valid JSON"}},
      {"objects nested 2000 deep",
       R"({"name": "S", "objects": [)" + nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 2000) + "]}",
       {"bad.json", "nested deeper"}},
      {"arrays nested 100000 deep", R"({"name": "S", "objects": [], "x": )" + nested("[", "", "]", 100000) + "}",
       {"bad.json", "nested deeper than 256"}},
      {"objects nested beyond the object limit",
       R"({"name": "S", "objects": [)" + nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 100) + "]}",
       {"bad.json", "objects nested deeper than 64"}},
      {"a device as a template", withPrefab("/dev/zero"), {"/dev/zero", "not a path inside the asset folder"}},
      {"an absolute path", withPrefab("/etc/passwd"), {"/etc/passwd", "not a path inside the asset folder"}},
      {"a path climbing out", withPrefab("../../../../../../etc/passwd"), {"etc/passwd", "outside the asset folder"}},
      {"a link leading out", withPrefab("prefabs/link.json"), {"prefabs/link.json", "outside the asset folder"}},
      {"a folder", withPrefab("prefabs/folder.json"), {"prefabs/folder.json", "not a regular file"}},
      {"templates expanding without end", withPrefab("prefabs/e0.json"), {"more than 200000 objects"}},
      {"few objects of many components", R"({"name": "S", "objects": [)" + copies + "]}",
       {"prefabs/many.json", "more than 200000 objects and components"}},
      {"a layer past 32 bits", R"({"name": "S", "objects": [{"name": "A", "layer": 4294967296}]})", {"object 'A'", "out of range"}},
      {"a whole number past 64 bits",
       R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Canvas", "sortOrder": 18446744073709551615}]}]})",
       {"'sortOrder'", "out of range"}},
      {"a float beyond its range",
       R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "RigidBody", "mass": 1e39}]}]})",
       {"'mass'", "beyond the range of a float"}},
      {"a name that is a number", R"({"name": "S", "objects": [{"name": 42}]})", {"object '42'", "\"name\" must be a text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = fx.loadError(c.text);
    ASSERT_FALSE(error.empty());
    for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
  }
  EXPECT_FALSE(fx.loadError(withPrefab("prefabs/e7.json")).size()) << "a template of ten objects is fine";
}

TEST_F(HostileSceneFiles, ABuildOrderOfTheWrongShapeNamesTheEntry) {
  struct Case {
    const char* json;
    const char* mention;
  };
  for (const Case& c : {Case{R"({"scenes": 5})", "\"scenes\" array"},
                        Case{R"({"scenes": [{"name": "Boot", "file": "scenes/boot.json"}, {"name": 1, "file": "x"}]})",
                             "scenes[1]: needs a \"name\" text"},
                        Case{R"({"scenes": [{"name": "Boot"}]})", "scenes[0]: needs a \"file\" text"},
                        Case{R"({"scenes": [)", "not valid JSON"}}) {
    // Overwrites the previous case's file, so each pass reads only its own JSON.
    write("build.json", c.json);
    std::string error;
    EXPECT_FALSE(fx.engine().loadBuildOrder(error)) << c.json;
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
  }
  // A scene file the build order names is held to the folder as a template is.
  write("build.json", R"({"scenes": [{"name": "Out", "file": "../../etc/passwd"}]})");
  std::string error;
  // Listing the outside path is accepted; the refusal comes when the scene is loaded by name.
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  EXPECT_FALSE(fx.engine().loadSceneNow("Out"));
}

TEST(AssetFile, AFileOverTheSizeLimitIsRefusedUnread) {
  const auto dir = std::filesystem::temp_directory_path() / ("wr-asset-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // 2000 spaces and two braces make 2002 bytes, which lies between the two limits tried below, so
  // the limit alone decides the outcome.
  std::ofstream(dir / "big.json") << std::string(2000, ' ') << "{}";
  std::string text, error;
  EXPECT_FALSE(readAssetFile(dir, dir, "big.json", text, error, 1000));
  EXPECT_NE(error.find("larger than 1000 bytes"), std::string::npos) << error;
  EXPECT_TRUE(readAssetFile(dir, dir, "big.json", text, error, 4000)) << error;
  EXPECT_EQ(text.size(), 2002u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wr
