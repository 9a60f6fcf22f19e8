// The trace's samples of one instance, of every instance and of where they are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/trace.h"
#include "game/game_components.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// Writes a trace through the Trace class, reads the file back and compares the sampled values with
// the scene they came from. Trace::open() checks the list of fields against the registered
// component types, so registerGameComponents() has to run before it; on failure it returns nothing
// and puts the reason in error. After that, afterFrame() takes the sample from the engine's
// current state.
std::vector<nlohmann::json> samples(const std::string& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "sample") out.push_back(j["values"]);
  }
  return out;
}

}  // namespace

TEST(TraceSampling, EveryInstanceInHierarchyOrderAndTheirPositions) {
  registerGameComponents();
  test::EngineFixture fx;
  const std::string file = std::filesystem::temp_directory_path() / ("wr-trace-" + std::to_string(::getpid()) + ".jsonl");
  std::string error;
  auto trace = Trace::open(file,
                           "GeneralRotation[].rotationSpeedY,GeneralRotation.rotationSpeedY,GeneralRotation[].position,"
                           "MaxSpeedLimiter[].maxSpeedLimit,MaxSpeedLimiter.maxSpeedLimit",
                           1.0, error);
  ASSERT_TRUE(trace) << error;
  fx.sceneFromText(R"({"name": "T", "objects": [
      {"name": "B", "position": [1, 2, 3], "components": [{"type": "GeneralRotation", "rotationSpeedY": 2}],
       "children": [{"name": "B1", "position": [0, 1, 0], "components": [{"type": "GeneralRotation", "rotationSpeedY": 3}]}]},
      {"name": "Off", "active": false, "components": [{"type": "GeneralRotation", "rotationSpeedY": 9}]},
      {"name": "C", "position": [-4, 0, 0], "components": [{"type": "GeneralRotation", "rotationSpeedY": 5}]}]})");
  fx.frames(1);
  trace->afterFrame(fx.engine());
  // Destroying the trace before the file is read makes sure that nothing is still waiting in a
  // buffer.
  trace.reset();
  auto s = samples(file);
  std::filesystem::remove(file);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["GeneralRotation[].rotationSpeedY"], nlohmann::json({2.0, 3.0, 5.0})) << "inactive objects left out";
  EXPECT_EQ(s[0]["GeneralRotation.rotationSpeedY"], 2.0) << "the one-instance form keeps working";
  // Positions are in world space: B1 at (0, 1, 0) under B at (1, 2, 3) comes out as (1, 3, 3). A
  // child follows its parent and precedes the parent's next sibling.
  EXPECT_EQ(s[0]["GeneralRotation[].position"], nlohmann::json({{1.0, 2.0, 3.0}, {1.0, 3.0, 3.0}, {-4.0, 0.0, 0.0}}));
  EXPECT_EQ(s[0]["MaxSpeedLimiter[].maxSpeedLimit"], nlohmann::json::array()) << "none in the scene";
  // Without an instance the single form gives null where the list form gives an empty array.
  EXPECT_TRUE(s[0]["MaxSpeedLimiter.maxSpeedLimit"].is_null());
}

TEST(TraceSampling, UnknownNamesInEitherFormAreErrors) {
  registerGameComponents();
  struct Case {
    const char* list;
    const char* message;
  };
  for (const Case c : {Case{"Nothing[].field", "unknown component type \"Nothing\""},
                       Case{"CarPropEngine[].nope", "CarPropEngine has no field \"nope\""},
                       Case{"CarPropEngine.nope", "CarPropEngine has no field \"nope\""}, Case{"[].x", "unknown component type"}}) {
    std::string error;
    // /dev/null takes whatever is written, so a list accepted by mistake leaves no file behind.
    EXPECT_FALSE(Trace::open("/dev/null", c.list, 0.1, error)) << c.list;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.list << ": " << error;
  }
}

}  // namespace wr
