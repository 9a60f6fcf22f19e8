// Model files from anywhere: whatever the bytes, the reader gives the nodes' meshes or names
// what is wrong; it never crashes, reads outside the bytes, hangs or runs out of memory, and
// every mesh it gives indexes only its own vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render/model_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wr::ModelFile file;
  std::string error;
  if (!wr::parseModelFile(data, size, file, error)) return 0;
  for (const auto& [name, mesh] : file.nodes)
    for (std::uint16_t i : mesh.indices)
      if (i >= mesh.vertices.size()) std::abort();
  return 0;
}
