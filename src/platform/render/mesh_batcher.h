#pragma once
// Draws lists of meshes in as few instanced calls as their shapes and textures allow. Each run
// of items of one shape and texture becomes one draw whose per-object values (model matrix,
// normal matrix, colour: attributes 3 to 10) come from one instance buffer. A pass's runs are
// recorded first and uploaded in one go before its draws: refilling the buffer between draws
// would make a driver wait for (or copy behind) the draws still reading it. Needs a current
// GL ES 3 context.
#include <cstddef>
#include <map>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/render/draw_list.h"
#include "platform/render/primitive_mesh.h"

namespace wr {

class GlTextures;
class Texture;
struct ModelMesh;

class MeshBatcher {
 public:
  explicit MeshBatcher(GlTextures& textures);
  ~MeshBatcher();
  MeshBatcher(const MeshBatcher&) = delete;
  MeshBatcher& operator=(const MeshBatcher&) = delete;

  // The program the runs recorded next draw with, and its texture switch (uUseTex; any value
  // for a program that only writes depth). The caller makes it current and sets its view.
  void useProgram(GLuint program, GLint useTexLocation);
  // Records the items' runs; `list` is reordered. With `shaded` false only positions matter
  // (the shadow maps): no texture is bound and the items do not count as drawn.
  void add(std::vector<const DrawItem*>& list, int segments, bool shaded);
  // Uploads the recorded runs' per-object values at once and draws them in order.
  void flush();

  // Since the last resetCounts(): GL draw calls made, and the shaded meshes and triangles they drew.
  int drawCalls() const { return drawCalls_; }
  int drawn() const { return drawn_; }
  long long triangles() const { return triangles_; }
  void resetCounts() {
    drawCalls_ = drawn_ = 0;
    triangles_ = 0;
  }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  };
  struct Run {
    GLuint program;
    GLint useTexLoc;
    const GpuMesh* mesh;
    const Texture* texture;
    GLsizei count;
    std::size_t firstFloat;
    bool shaded;
  };

  void record(const DrawItem* const* run, std::size_t count, int segments, bool shaded);
  const GpuMesh& mesh(PrimitiveMesh kind, int segments);
  const GpuMesh& mesh(const ModelMesh& model);
  void upload(GpuMesh& m, const void* vertices, std::size_t vertexBytes, const std::vector<std::uint16_t>& indices);
  void pointAtInstances();
  // Points the bound vertex array's per-object attributes at the instance buffer from `firstFloat`.
  void pointInstances(std::size_t firstFloat);

  GlTextures& textures_;
  GLuint instanceVbo_ = 0;
  std::vector<float> instanceData_;
  std::vector<Run> runs_;
  std::map<int, GpuMesh> meshes_;  // by shape and roundness
  std::map<const ModelMesh*, GpuMesh> models_;  // the model cache's meshes live for the whole run
  GLuint program_ = 0;
  GLint useTexLoc_ = -1;
  int drawCalls_ = 0, drawn_ = 0;
  long long triangles_ = 0;
};

}  // namespace wr
