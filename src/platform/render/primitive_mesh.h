#pragma once
// Vertex data of the primitive meshes, each fitting the unit cube centred on the origin
// (a mesh renderer's `size` stretches it). Built on the CPU, so the shapes can be checked
// without a GPU; `segments` sets the roundness of the curved ones.
#include <cstdint>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace wr {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

// `segments` is clamped to 3..64 around and a quarter of it from pole to equator.
MeshData buildPrimitive(PrimitiveMesh mesh, int segments);

}  // namespace wr
