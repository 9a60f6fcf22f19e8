#pragma once
// Where Bullet's memory comes from: free lists by size (16 bytes to 64 KB in powers of two),
// filled from slabs that are taken once and kept for the process's life. Bullet makes and drops
// small blocks whenever two objects start or stop touching (a pair's collision algorithm, its
// arrays of child algorithms and manifolds) and in every contact test of a trigger pair; from
// the pool, a running race reuses the blocks of the pairs that ended instead of asking the heap.
// Larger blocks (a mesh's tree) go to the heap as before. Installed before anything in the
// process allocates through Bullet, and never removed, so every block is freed where it came
// from.
#include <cstddef>

namespace wr::physics {

class BulletMemoryPool {
 public:
  // Bytes the pool holds in slabs (its blocks in use and free), for tests and the soak.
  static std::size_t slabBytes();
  // Slabs taken since the start: a steady race takes none.
  static std::size_t slabsTaken();
};

}  // namespace wr::physics
