#pragma once
// Writes RGBA pixels (rows top first) to a PNG file; the alpha channel is written opaque, since
// a screenshot shows what the screen showed.
#include <cstdint>
#include <string>
#include <vector>

namespace wr {

bool writeScreenshotPng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
                        std::string& error);

}  // namespace wr
