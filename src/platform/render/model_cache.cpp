#include "platform/render/model_cache.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/asset_file.h"

namespace wr {

namespace {

// Counts beyond these are not a model of this game's style but a mistake or an attack.
constexpr std::size_t kMaxAccessorCount = 1u << 20;
constexpr int kMaxNodeDepth = 32;

// A checked view of one accessor's elements.
struct Elements {
  const std::uint8_t* first = nullptr;
  std::size_t stride = 0, count = 0;
  int componentType = 0, components = 0;
  bool normalized = false;
};

std::size_t componentBytes(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

int componentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;
  }
}

bool elements(const tinygltf::Model& m, int index, Elements& out, std::string& error) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) return error = "no such accessor", false;
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  if (a.sparse.isSparse) return error = "sparse accessors are not read", false;
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
    return error = "an accessor without its buffer view", false;
  const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size())
    return error = "a buffer view without its buffer", false;
  const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  const std::size_t bytes = componentBytes(a.componentType), comps = static_cast<std::size_t>(componentsOf(a.type));
  if (bytes == 0 || comps == 0) return error = "an accessor of an unknown type", false;
  if (a.count == 0 || a.count > kMaxAccessorCount) return error = "an accessor of " + std::to_string(a.count) + " elements", false;
  const std::size_t element = bytes * comps;
  const std::size_t stride = v.byteStride ? v.byteStride : element;
  if (stride < element) return error = "a buffer view's stride shorter than its elements", false;
  // All in 64 bits from values already bounded, so none of the sums can wrap.
  const std::uint64_t viewEnd = std::uint64_t{v.byteOffset} + v.byteLength;
  if (v.byteOffset > data.size() || viewEnd > data.size()) return error = "a buffer view beyond its buffer", false;
  const std::uint64_t last = std::uint64_t{a.byteOffset} + std::uint64_t{stride} * (a.count - 1) + element;
  if (a.byteOffset > v.byteLength || last > v.byteLength) return error = "an accessor beyond its buffer view", false;
  out.first = data.data() + v.byteOffset + a.byteOffset;
  out.stride = stride;
  out.count = a.count;
  out.componentType = a.componentType;
  out.components = static_cast<int>(comps);
  out.normalized = a.normalized;
  return true;
}

// Component `c` of element `i` as a float (normalised integers to 0..1).
float component(const Elements& e, std::size_t i, int c) {
  const std::uint8_t* p = e.first + i * e.stride + static_cast<std::size_t>(c) * componentBytes(e.componentType);
  switch (e.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0] / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      return s / 65535.0f;
    }
    default: return 0;
  }
}

std::uint32_t index(const Elements& e, std::size_t i) {
  const std::uint8_t* p = e.first + i * e.stride;
  switch (e.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      return s;
    }
    default: {
      std::uint32_t u;
      std::memcpy(&u, p, 4);
      return u;
    }
  }
}

// NaN and anything outside 0..1 land inside it.
std::uint8_t colourByte(double v) {
  const double c = v >= 0 ? (v <= 1 ? v : 1) : 0;
  return static_cast<std::uint8_t>(std::lround(c * 255));
}

// Appends one triangle primitive to `mesh`, its vertices moved by `place`.
bool addPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, const Mat4& place, ModelMesh& mesh,
                  std::string& error) {
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return error = "a primitive that is not triangles", false;
  const auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) return error = "a primitive without positions", false;
  Elements positions, normals, colours, indices;
  if (!elements(m, pos->second, positions, error)) return false;
  if (positions.components != 3 || positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
    return error = "positions that are not three floats", false;
  bool hasNormals = false, hasColours = false;
  if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end()) {
    if (!elements(m, n->second, normals, error)) return false;
    if (normals.components != 3 || normals.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || normals.count != positions.count)
      return error = "normals that do not match the positions", false;
    hasNormals = true;
  }
  if (auto c = prim.attributes.find("COLOR_0"); c != prim.attributes.end()) {
    if (!elements(m, c->second, colours, error)) return false;
    const bool type = colours.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                      colours.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                      colours.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    if (!type || colours.components < 3 || colours.count != positions.count)
      return error = "vertex colours that do not match the positions", false;
    hasColours = true;
  }
  std::vector<double> base{1, 1, 1, 1};
  if (prim.material >= 0 && static_cast<std::size_t>(prim.material) < m.materials.size()) {
    const auto& f = m.materials[static_cast<std::size_t>(prim.material)].pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) base = f;
  }
  const std::size_t firstVertex = mesh.vertices.size();
  if (firstVertex + positions.count > std::numeric_limits<std::uint16_t>::max())
    return error = "more than 65535 vertices in one node", false;

  const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(place)));
  for (std::size_t i = 0; i < positions.count; ++i) {
    const Vec3 p = Vec3(place * Vec4(component(positions, i, 0), component(positions, i, 1), component(positions, i, 2), 1));
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return error = "a position that is not a number", false;
    Vec3 n(0);
    if (hasNormals) {
      n = turn * Vec3(component(normals, i, 0), component(normals, i, 1), component(normals, i, 2));
      const float len = glm::length(n);
      n = std::isfinite(len) && len > 1e-6f ? n / len : Vec3(0, 1, 0);
    }
    ModelVertex v{p.x, p.y, p.z, n.x, n.y, n.z, 255, 255, 255, 255};
    const double r = hasColours ? component(colours, i, 0) : 1, g = hasColours ? component(colours, i, 1) : 1,
                 b = hasColours ? component(colours, i, 2) : 1,
                 a = hasColours && colours.components == 4 ? component(colours, i, 3) : 1;
    v.r = colourByte(r * base[0]);
    v.g = colourByte(g * base[1]);
    v.b = colourByte(b * base[2]);
    v.a = colourByte(a * base[3]);
    mesh.vertices.push_back(v);
  }

  const std::size_t firstIndex = mesh.indices.size();
  if (prim.indices >= 0) {
    if (!elements(m, prim.indices, indices, error)) return false;
    if (indices.components != 1 || (indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                    indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                    indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
      return error = "indices that are not unsigned integers", false;
    if (indices.count % 3 != 0) return error = "an index count that is not whole triangles", false;
    for (std::size_t i = 0; i < indices.count; ++i) {
      const std::uint32_t k = index(indices, i);
      if (k >= positions.count) return error = "an index past the primitive's vertices", false;
      mesh.indices.push_back(static_cast<std::uint16_t>(firstVertex + k));
    }
  } else {
    if (positions.count % 3 != 0) return error = "a vertex count that is not whole triangles", false;
    for (std::size_t i = 0; i < positions.count; ++i) mesh.indices.push_back(static_cast<std::uint16_t>(firstVertex + i));
  }
  // A file without normals is drawn faceted: each vertex takes its triangles' faces.
  if (!hasNormals) {
    for (std::size_t t = firstIndex; t + 2 < mesh.indices.size(); t += 3) {
      ModelVertex* v[3] = {&mesh.vertices[mesh.indices[t]], &mesh.vertices[mesh.indices[t + 1]],
                           &mesh.vertices[mesh.indices[t + 2]]};
      const Vec3 a(v[0]->px, v[0]->py, v[0]->pz), b(v[1]->px, v[1]->py, v[1]->pz), c(v[2]->px, v[2]->py, v[2]->pz);
      const Vec3 face = glm::cross(b - a, c - a);
      for (ModelVertex* x : v) {
        x->nx += face.x;
        x->ny += face.y;
        x->nz += face.z;
      }
    }
    for (std::size_t i = firstVertex; i < mesh.vertices.size(); ++i) {
      ModelVertex& x = mesh.vertices[i];
      const Vec3 n(x.nx, x.ny, x.nz);
      const float len = glm::length(n);
      const Vec3 u = std::isfinite(len) && len > 1e-12f ? n / len : Vec3(0, 1, 0);
      x.nx = u.x;
      x.ny = u.y;
      x.nz = u.z;
    }
  }
  return true;
}

bool addMesh(const tinygltf::Model& m, int meshIndex, const Mat4& place, ModelMesh& out, std::string& error) {
  if (meshIndex < 0 || static_cast<std::size_t>(meshIndex) >= m.meshes.size()) return error = "a node's mesh is missing", false;
  for (const tinygltf::Primitive& prim : m.meshes[static_cast<std::size_t>(meshIndex)].primitives)
    if (!addPrimitive(m, prim, place, out, error)) return false;
  return true;
}

Mat4 localMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
    return m;
  }
  Mat4 m(1);
  if (n.translation.size() == 3)
    m = glm::translate(m, Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                               static_cast<float>(n.translation[2])));
  if (n.rotation.size() == 4)
    m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                  static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
  if (n.scale.size() == 3)
    m = glm::scale(m, Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])));
  return m;
}

// The node and its children into `out`, each where the file's hierarchy puts it. A node met
// twice (a file whose children loop) is an error rather than a hang.
bool addTree(const tinygltf::Model& m, int nodeIndex, const Mat4& parent, int depth, std::set<int>& seen, ModelMesh& out,
             std::string& error) {
  if (nodeIndex < 0 || static_cast<std::size_t>(nodeIndex) >= m.nodes.size()) return error = "no such node", false;
  if (depth > kMaxNodeDepth || !seen.insert(nodeIndex).second) return error = "nodes that are their own parents", false;
  const tinygltf::Node& n = m.nodes[static_cast<std::size_t>(nodeIndex)];
  const Mat4 place = parent * localMatrix(n);
  if (n.mesh >= 0 && !addMesh(m, n.mesh, place, out, error)) return false;
  for (int child : n.children)
    if (!addTree(m, child, place, depth + 1, seen, out, error)) return false;
  return true;
}

void bound(ModelMesh& mesh) {
  if (mesh.vertices.empty()) return;
  mesh.boundsMin = mesh.boundsMax = Vec3(mesh.vertices[0].px, mesh.vertices[0].py, mesh.vertices[0].pz);
  for (const ModelVertex& v : mesh.vertices) {
    mesh.boundsMin = glm::min(mesh.boundsMin, Vec3(v.px, v.py, v.pz));
    mesh.boundsMax = glm::max(mesh.boundsMax, Vec3(v.px, v.py, v.pz));
  }
}

std::uint32_t word(const std::uint8_t* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;  // little-endian, as the file and every machine the game runs on
}

// The container's header and chunk lengths agree with the bytes there are, checked before the
// parser sees them.
bool glbFrameHolds(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (size < 20 || std::memcmp(data, "glTF", 4) != 0) return error = "not a binary glTF file", false;
  if (word(data + 4) != 2) return error = "a binary glTF file of version " + std::to_string(word(data + 4)), false;
  if (word(data + 8) != size) return error = "a binary glTF file whose length is not its size", false;
  const std::uint64_t jsonEnd = 20 + std::uint64_t{word(data + 12)};
  if (word(data + 16) != 0x4E4F534Au || jsonEnd > size) return error = "a binary glTF file without its JSON chunk", false;
  if (jsonEnd < size) {
    if (jsonEnd + 8 > size) return error = "a binary glTF file with a cut chunk", false;
    const std::uint64_t binEnd = jsonEnd + 8 + word(data + jsonEnd);
    if (binEnd > size) return error = "a binary glTF file with a cut chunk", false;
  }
  return true;
}

// The game's models carry their colours in their vertices; images are not decoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

}  // namespace

bool parseModelFile(const std::uint8_t* data, std::size_t size, ModelFile& out, std::string& error) {
  out.nodes.clear();
  if (size > kMaxAssetFileBytes) return error = "a model file over " + std::to_string(kMaxAssetFileBytes) + " bytes", false;
  if (!glbFrameHolds(data, size, error)) return false;
  tinygltf::TinyGLTF loader;
  // No callbacks: a buffer or image naming an outside file fails instead of reading it.
  loader.SetFsCallbacks(tinygltf::FsCallbacks{nullptr, nullptr, nullptr, nullptr, nullptr});
  loader.SetImageLoader(skipImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  bool ok = false;
  try {
    ok = loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(size), "");
  } catch (const std::exception& e) {
    err = e.what();
  }
  if (!ok) return error = "not a readable glTF file" + (err.empty() ? std::string() : ": " + err), false;

  std::set<std::string> names;
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const tinygltf::Node& n = model.nodes[i];
    if (n.name.empty() || n.mesh < 0) continue;
    if (!names.insert(n.name).second) return error = "two nodes named \"" + n.name + "\"", false;
    ModelMesh mesh;
    if (!addMesh(model, n.mesh, Mat4(1), mesh, error)) return error = "node \"" + n.name + "\": " + error, false;
    bound(mesh);
    out.nodes.emplace(n.name, std::move(mesh));
  }
  ModelMesh whole;
  if (!model.scenes.empty()) {
    const std::size_t s = model.defaultScene >= 0 && static_cast<std::size_t>(model.defaultScene) < model.scenes.size()
                              ? static_cast<std::size_t>(model.defaultScene)
                              : 0;
    std::set<int> seen;
    for (int root : model.scenes[s].nodes)
      if (!addTree(model, root, Mat4(1), 0, seen, whole, error)) return error = "the scene: " + error, false;
  }
  bound(whole);
  out.nodes.emplace("", std::move(whole));
  return true;
}

ModelCache& ModelCache::global() {
  static ModelCache cache;
  return cache;
}

ModelCache::Lookup ModelCache::find(const std::filesystem::path& assetDir, const std::filesystem::path& root,
                                    const std::string& path, const std::string& node) {
  const std::string key = assetDir.string() + '\n' + path;
  auto it = files_.find(key);
  if (it == files_.end()) {
    Entry e;
    std::string bytes, error;
    if (!readAssetFile(assetDir, root, path, bytes, error)) {
      e.error = error;
    } else {
      auto file = std::make_unique<ModelFile>();
      if (parseModelFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), *file, error))
        e.file = std::move(file);
      else
        e.error = error;
    }
    it = files_.emplace(key, std::move(e)).first;
  }
  Lookup found;
  const Entry& e = it->second;
  if (!e.file) {
    found.error = path + ": " + e.error;
  } else if (auto n = e.file->nodes.find(node); n == e.file->nodes.end()) {
    found.error = path + ": no node \"" + node + "\"";
  } else if (n->second.indices.empty()) {
    found.error = path + ": node \"" + node + "\" has no triangles";
  } else {
    found.mesh = &n->second;
    return found;
  }
  found.firstReport = reported_.emplace(key + '\n' + node, true).second;
  return found;
}

}  // namespace wr
