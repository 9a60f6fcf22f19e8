#pragma once
// Meshes of glTF 2.0 binary models (.glb) under the asset folder, read once per file and shared
// by every renderer that names them. A renderer names a file and a node; the node's mesh (all of
// its triangle primitives together) is taken in the node's own frame, with its vertex colours
// (COLOR_0, else the material's base colour) and normals (flat ones where the file has none).
// An empty node name takes the whole default scene, each node placed by its transforms.
//
// Model files are content, but they are read as untrusted bytes all the same: a file never
// reaches outside itself (no external buffers or images), every accessor is checked against its
// buffer, and a bad file, node or primitive gives an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace wr {

struct ModelVertex {
  float px, py, pz;
  float nx, ny, nz;
  std::uint8_t r, g, b, a;  // vertex colour, multiplied by the renderer's material colour
};

struct ModelMesh {
  std::vector<ModelVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangles, counter-clockwise seen from outside
  Vec3 boundsMin{0}, boundsMax{0};     // of the vertices, in the node's frame
};

// One .glb file: its named nodes' meshes, and the whole default scene under "".
struct ModelFile {
  std::map<std::string, ModelMesh> nodes;
};

// Reads a .glb from memory; false with `error` naming what is wrong. Nodes without a name or
// without a mesh are left out (they may still place meshes in the whole scene).
bool parseModelFile(const std::uint8_t* data, std::size_t size, ModelFile& out, std::string& error);

class ModelCache {
 public:
  // The one cache of the process.
  static ModelCache& global();

  struct Lookup {
    const ModelMesh* mesh = nullptr;  // null when the file or the node is missing or bad
    std::string error;                // why, naming the file and the node
    bool firstReport = false;         // this failure was not returned before: worth a log line
  };
  // The node of the model at `path` (relative to `assetDir`, which lies inside `root`).
  Lookup find(const std::filesystem::path& assetDir, const std::filesystem::path& root, const std::string& path,
              const std::string& node);

 private:
  struct Entry {
    std::unique_ptr<ModelFile> file;  // null when it could not be read
    std::string error;
  };
  std::map<std::string, Entry> files_;  // by asset folder and path
  std::map<std::string, bool> reported_;
};

}  // namespace wr
