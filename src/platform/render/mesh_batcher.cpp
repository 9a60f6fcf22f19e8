#include "platform/render/mesh_batcher.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "platform/render/gl_textures.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_cache.h"

namespace wr {

namespace {
// Model matrix (16), normal matrix (9), colour (4).
constexpr int kInstanceFloats = 29;
// A model's vertex colour; the primitives have none and read the constant white set below.
constexpr GLuint kVertexColour = 11;
}  // namespace

MeshBatcher::MeshBatcher(GlTextures& textures) : textures_(textures) { glGenBuffers(1, &instanceVbo_); }

MeshBatcher::~MeshBatcher() {
  auto release = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  };
  for (auto& [k, m] : meshes_) release(m);
  for (auto& [k, m] : models_) release(m);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

void MeshBatcher::useProgram(GLuint program, GLint useTexLocation) {
  program_ = program;
  useTexLoc_ = useTexLocation;
}

void MeshBatcher::add(std::vector<const DrawItem*>& list, int segments, bool shaded) {
  auto key = [](const DrawItem* it) {
    return std::make_tuple(static_cast<int>(it->renderer->primitive()), it->mesh, it->renderer->material().texture);
  };
  // The list holds items in their order in the frame's items, so their addresses keep that
  // order among equal keys without a stable sort's buffer.
  std::sort(list.begin(), list.end(), [&](const DrawItem* a, const DrawItem* b) {
    const auto ka = key(a), kb = key(b);
    return ka < kb || (ka == kb && a < b);
  });
  for (std::size_t first = 0; first < list.size();) {
    std::size_t last = first + 1;
    while (last < list.size() && key(list[last]) == key(list[first])) ++last;
    record(list.data() + first, last - first, segments, shaded);
    first = last;
  }
}

void MeshBatcher::record(const DrawItem* const* run, std::size_t count, int segments, bool shaded) {
  const MeshRenderer& r = *run[0]->renderer;
  const std::size_t first = instanceData_.size();
  instanceData_.resize(first + count * kInstanceFloats);
  float* out = instanceData_.data() + first;
  for (std::size_t i = 0; i < count; ++i, out += kInstanceFloats) {
    const DrawItem& it = *run[i];
    std::copy_n(&it.model[0][0], 16, out);
    std::copy_n(&it.normal[0][0], 9, out + 16);
    const Color& c = it.renderer->material().color;
    out[25] = c.r;
    out[26] = c.g;
    out[27] = c.b;
    out[28] = c.a;
  }
  const GpuMesh& shape = run[0]->mesh ? mesh(*run[0]->mesh) : mesh(r.primitive(), segments);
  runs_.push_back({program_, useTexLoc_, &shape, shaded ? r.material().texture : nullptr,
                   static_cast<GLsizei>(count), first, shaded});
}

void MeshBatcher::flush() {
  if (runs_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
               GL_STREAM_DRAW);
  glVertexAttrib4f(kVertexColour, 1, 1, 1, 1);
  GLuint program = 0;
  for (const Run& run : runs_) {
    if (run.program != program) glUseProgram(program = run.program);
    if (run.shaded) {
      glActiveTexture(GL_TEXTURE0);
      if (run.texture) textures_.bind(*run.texture);
      glUniform1i(run.useTexLoc, run.texture ? 1 : 0);
    }
    glBindVertexArray(run.mesh->vao);
    pointInstances(run.firstFloat);
    glDrawElementsInstanced(GL_TRIANGLES, run.mesh->count, GL_UNSIGNED_SHORT, nullptr, run.count);
    ++drawCalls_;
    if (run.shaded) {
      drawn_ += run.count;
      triangles_ += static_cast<long long>(run.count) * (run.mesh->count / 3);
    }
  }
  runs_.clear();
  instanceData_.clear();
}

const MeshBatcher::GpuMesh& MeshBatcher::mesh(PrimitiveMesh kind, int segments) {
  const int key = static_cast<int>(kind) * 1000 + segments;
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  const MeshData data = buildPrimitive(kind, segments);
  GpuMesh m;
  upload(m, data.vertices.data(), data.vertices.size() * sizeof(MeshVertex), data.indices);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(6 * sizeof(float)));
  pointAtInstances();
  return meshes_.emplace(key, m).first->second;
}

const MeshBatcher::GpuMesh& MeshBatcher::mesh(const ModelMesh& model) {
  auto it = models_.find(&model);
  if (it != models_.end()) return it->second;
  GpuMesh m;
  upload(m, model.vertices.data(), model.vertices.size() * sizeof(ModelVertex), model.indices);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(kVertexColour);
  glVertexAttribPointer(kVertexColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ModelVertex),
                        reinterpret_cast<void*>(6 * sizeof(float)));
  pointAtInstances();
  return models_.emplace(&model, m).first->second;
}

// Leaves the new mesh's vertex array bound with its buffers filled and position enabled.
void MeshBatcher::upload(GpuMesh& m, const void* vertices, std::size_t vertexBytes,
                         const std::vector<std::uint16_t>& indices) {
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  m.count = static_cast<GLsizei>(indices.size());
}

// Per-object values come from the instance buffer, at each draw's place in it; unbinds the
// vertex array it finishes.
void MeshBatcher::pointAtInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (GLuint loc = 3; loc <= 10; ++loc) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  pointInstances(0);
  glBindVertexArray(0);
}

void MeshBatcher::pointInstances(std::size_t firstFloat) {
  const GLsizei stride = kInstanceFloats * sizeof(float);
  auto perObject = [&](GLuint loc, GLint count, std::size_t first) {
    glVertexAttribPointer(loc, count, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>((firstFloat + first) * sizeof(float)));
  };
  for (int c = 0; c < 4; ++c) perObject(3 + c, 4, c * 4);
  for (int c = 0; c < 3; ++c) perObject(7 + c, 3, 16 + c * 3);
  perObject(10, 4, 25);
}

}  // namespace wr
