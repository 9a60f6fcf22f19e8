#pragma once
// The GPU copies of textures: an image texture is uploaded when first drawn and again when its
// version changes; a render texture gets a framebuffer that cameras draw into. Copies that
// were not used for a while are released, since textures made at run time (downloaded
// images) come and go.
#include <cstdint>
#include <unordered_map>

#include <GLES3/gl3.h>

#include "platform/render/texture.h"

namespace wr {

class GlTextures {
 public:
  GlTextures() = default;
  GlTextures(const GlTextures&) = delete;
  ~GlTextures();

  struct Bound {
    GLuint texture = 0;
    bool bottomUp = false;  // rendered into by GL: the first row is the bottom one
  };
  // The GL texture to sample for `t` (uploaded or refreshed as needed).
  Bound bind(const Texture& t);
  // The framebuffer of a render texture at its size, with a depth buffer.
  GLuint framebuffer(const RenderTexture& t);
  // Reads a render texture's GL image back into its pixels (rows top first).
  bool readBack(RenderTexture& t);
  // Called once per frame: drops copies unused for some frames.
  void endFrame();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t serial = 0;
    unsigned version = 0;
    GLuint texture = 0, framebuffer = 0, depth = 0;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
    bool render = false;
  };
  Entry& entryFor(const Texture& t);
  static void release(Entry& e);
  static void applyFilter(const Texture& t);
  std::unordered_map<const Texture*, Entry> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace wr
