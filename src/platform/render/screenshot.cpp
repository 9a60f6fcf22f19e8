/*
 * Checks that the buffer covers the whole picture, then writes an opaque copy as PNG, returning
 * false with `error` set on failure.
 */
#include "platform/render/screenshot.h"

#include <stb_image_write.h>

namespace wr {

bool writeScreenshotPng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
                        std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    error = "no image to write";
    return false;
  }
  // Bytes beyond the picture are left out, and the caller's pixels keep their alpha.
  std::vector<std::uint8_t> opaque(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(width) * height * 4);
  for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  if (!stbi_write_png(file.c_str(), width, height, 4, opaque.data(), width * 4)) {
    error = "could not write " + file;
    return false;
  }
  return true;
}

}  // namespace wr
