// Model files: a good .glb gives its nodes' meshes with their colours, normals and bounds; a bad
// or hostile one gives an error naming the fault and nothing else, and a renderer naming a file
// or node that cannot be read logs it once and is drawn as a box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/game_components.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_cache.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

using nlohmann::json;

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A binary glTF of a JSON document and a binary chunk, each padded as the format wants.
std::string glb(const json& doc, std::string bin) {
  std::string text = doc.dump();
  while (text.size() % 4) text.push_back(' ');
  while (bin.size() % 4) bin.push_back('\0');
  std::string out = "glTF";
  put32(out, 2);
  put32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
  put32(out, static_cast<std::uint32_t>(text.size()));
  out += "JSON" + text;
  put32(out, static_cast<std::uint32_t>(bin.size()));
  out += std::string("BIN\0", 4) + bin;
  return out;
}

// One triangle: three positions, three red-green-blue byte colours and three 16-bit indices,
// its node "tri" placed 2 m up in the scene.
struct Triangle {
  json doc = json::parse(R"({
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "tri", "mesh": 0, "translation": [0, 2, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2, "mode": 4}]}],
    "accessors": [
      {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
      {"bufferView": 1, "componentType": 5121, "normalized": true, "count": 3, "type": "VEC4"},
      {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
    "bufferViews": [
      {"buffer": 0, "byteOffset": 0, "byteLength": 36},
      {"buffer": 0, "byteOffset": 36, "byteLength": 12},
      {"buffer": 0, "byteOffset": 48, "byteLength": 6}],
    "buffers": [{"byteLength": 56}]})");
  std::string bin;

  Triangle() {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    bin.assign(reinterpret_cast<const char*>(positions), sizeof positions);
    const unsigned char colours[12] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    bin.append(reinterpret_cast<const char*>(colours), sizeof colours);
    const std::uint16_t indices[3] = {0, 1, 2};
    bin.append(reinterpret_cast<const char*>(indices), sizeof indices);
    bin.append(2, '\0');
  }
  std::string file() const { return glb(doc, bin); }
};

bool parse(const std::string& bytes, ModelFile& out, std::string& error) {
  return parseModelFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, error);
}

TEST(ModelFiles, AGoodFileGivesEachNodesMeshInItsOwnFrameAndTheSceneWithItsPlaces) {
  ModelFile file;
  std::string error;
  ASSERT_TRUE(parse(Triangle().file(), file, error)) << error;
  ASSERT_TRUE(file.nodes.count("tri"));
  const ModelMesh& tri = file.nodes.at("tri");
  ASSERT_EQ(tri.vertices.size(), 3u);
  EXPECT_EQ(tri.indices, (std::vector<std::uint16_t>{0, 1, 2}));
  EXPECT_EQ(tri.vertices[0].r, 255);
  EXPECT_EQ(tri.vertices[0].g, 0);
  EXPECT_EQ(tri.vertices[1].g, 255);
  EXPECT_EQ(tri.vertices[2].b, 255);
  // No normals in the file: the face's own, towards the side the corners turn anticlockwise.
  for (const ModelVertex& v : tri.vertices) {
    EXPECT_FLOAT_EQ(v.nz, 1.0f);
    EXPECT_FLOAT_EQ(v.nx, 0.0f);
  }
  EXPECT_EQ(tri.boundsMin, Vec3(0, 0, 0));
  EXPECT_EQ(tri.boundsMax, Vec3(1, 1, 0));
  // The whole scene places the node where the file puts it.
  ASSERT_TRUE(file.nodes.count(""));
  EXPECT_EQ(file.nodes.at("").boundsMin, Vec3(0, 2, 0));
  EXPECT_EQ(file.nodes.at("").boundsMax, Vec3(1, 3, 0));
}

TEST(ModelFiles, ABadOrHostileFileIsRefusedNamingTheFault) {
  struct Case {
    const char* what;
    std::function<void(Triangle&)> spoil;
    const char* says;  // part of the error, or "" where only the refusal matters
  };
  auto cut = [](Triangle& t, std::size_t keep) { t.bin.resize(keep); };
  const Case cases[] = {
      {"an accessor longer than its view", [](Triangle& t) { t.doc["accessors"][0]["count"] = 4; }, "beyond its buffer view"},
      {"an accessor past the end of its view",
       [](Triangle& t) { t.doc["accessors"][0]["byteOffset"] = 8; }, "beyond its buffer view"},
      {"a view past the end of the buffer", [&](Triangle& t) { cut(t, 40); t.doc["buffers"][0]["byteLength"] = 40; }, ""},
      {"an accessor naming a view that is not there", [](Triangle& t) { t.doc["accessors"][2]["bufferView"] = 9; }, ""},
      {"an index past the vertices",
       [](Triangle& t) {
         const std::uint16_t far = 7;
         std::memcpy(t.bin.data() + 50, &far, 2);
       },
       "index past"},
      {"a position that is not a number",
       [](Triangle& t) {
         const float nan = std::numeric_limits<float>::quiet_NaN();
         std::memcpy(t.bin.data() + 4, &nan, 4);
       },
       "not a number"},
      {"positions as bytes", [](Triangle& t) { t.doc["accessors"][0]["componentType"] = 5121; }, ""},
      {"lines instead of triangles", [](Triangle& t) { t.doc["meshes"][0]["primitives"][0]["mode"] = 1; }, "not triangles"},
      {"a sparse accessor",
       [](Triangle& t) {
         t.doc["accessors"][0]["sparse"] = json::parse(
             R"({"count": 1, "indices": {"bufferView": 2, "componentType": 5123}, "values": {"bufferView": 0}})");
       },
       ""},
      {"a buffer read from another file", [](Triangle& t) { t.doc["buffers"][0]["uri"] = "../../../etc/passwd"; }, ""},
      {"a node that is its own child", [](Triangle& t) { t.doc["nodes"][0]["children"] = json::array({0}); }, "own parents"},
      {"two nodes of one name",
       [](Triangle& t) { t.doc["nodes"].push_back(json::parse(R"({"name": "tri", "mesh": 0})")); }, "two nodes"},
      {"a node naming a mesh that is not there", [](Triangle& t) { t.doc["nodes"][0]["mesh"] = 5; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Triangle t;
    c.spoil(t);
    ModelFile file;
    std::string error;
    EXPECT_FALSE(parse(t.file(), file, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ModelFiles, AContainerWhoseLengthsDoNotAddUpIsRefusedBeforeItIsParsed) {
  const std::string good = Triangle().file();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string wrongVersion = good, longJson = good, shortChunk = good;
  wrongVersion[4] = 1;
  longJson[12] = static_cast<char>(0xFF);
  longJson[13] = static_cast<char>(0xFF);
  shortChunk.resize(shortChunk.size() - 8);
  const std::uint32_t size = static_cast<std::uint32_t>(shortChunk.size());
  std::memcpy(shortChunk.data() + 8, &size, 4);  // the header agrees, the binary chunk's length does not
  const Case cases[] = {{"empty", ""},
                        {"a scene file", R"({"root": {}})"},
                        {"a version 1 file", wrongVersion},
                        {"cut short", good.substr(0, good.size() - 4)},
                        {"a JSON chunk longer than the file", longJson},
                        {"a binary chunk longer than the file", shortChunk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelFile file;
    std::string error;
    EXPECT_FALSE(parse(c.bytes, file, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ModelRenderers, AMissingFileOrNodeIsLoggedOnceAndDrawnAsABox) {
  registerGameComponents();
  test::EngineFixture fx;
  std::vector<std::string> lines;
  fx.engine().log().addSink([&](const LogLine& line) {
    if (line.tag == "MeshRenderer") lines.push_back(line.text);
  });
  Scene& scene = fx.sceneFromText(R"({"name": "Models", "objects": [
    {"name": "Lost", "components": [{"type": "MeshRenderer", "mesh": 1, "model": "models/no_such_model.glb"}]},
    {"name": "LostToo", "components": [{"type": "MeshRenderer", "model": "models/no_such_model.glb"}]},
    {"name": "NoNode", "components": [{"type": "MeshRenderer", "model": "models/wheels.glb", "node": "no_such_node"}]},
    {"name": "Outside", "components": [{"type": "MeshRenderer", "model": "/etc/hostname"}]},
    {"name": "Wheel", "components": [{"type": "MeshRenderer", "model": "models/wheels.glb", "node": "truck"}]}]})");
  for (const char* name : {"Lost", "LostToo", "NoNode", "Outside"}) {
    SCOPED_TRACE(name);
    const auto* r = scene.find(name)->getComponent<MeshRenderer>();
    EXPECT_EQ(r->modelMesh(), nullptr);
    EXPECT_EQ(r->primitive(), PrimitiveMesh::Box);
  }
  EXPECT_NE(scene.find("Wheel")->getComponent<MeshRenderer>()->modelMesh(), nullptr);
  ASSERT_EQ(lines.size(), 3u);  // the second renderer of the missing file adds no line
  EXPECT_NE(lines[0].find("Lost: models/no_such_model.glb"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("drawn as a box"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("no node \"no_such_node\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("not a path inside the asset folder"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace wr
