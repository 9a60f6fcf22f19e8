#pragma once
// An image in memory (RGBA8): loaded from a PNG in the assets, drawn by code, or rendered into
// by a camera (a render texture). The renderer uploads it to the GPU when it changes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/field_codec.h"

namespace wr {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
template <> struct EnumRange<FilterMode> { static constexpr int count = 3; };

class Texture {
 public:
  Texture(int width, int height);
  virtual ~Texture() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }  // width * height * 4 bytes, rows top first
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  void markChanged() { ++version_; }
  unsigned version() const { return version_; }
  // Unique for the run: the renderer's GPU copy is keyed by it, so a texture made at the
  // address of a freed one is never drawn with the old one's pixels.
  std::uint64_t serial() const { return serial_; }
  FilterMode filterMode = FilterMode::Bilinear;
  // Decodes PNG/JPEG bytes with size limits; null (and `error`) on a bad image.
  static std::unique_ptr<Texture> decode(const std::uint8_t* data, std::size_t size, std::string& error);

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
  unsigned version_ = 1;
  std::uint64_t serial_;
};

// A texture a camera renders into; its pixels are read back only when asked for.
class RenderTexture : public Texture {
 public:
  using Texture::Texture;
};

// Textures by asset path ("textures/minimap.png") or render textures by name ("rt:minimap"),
// owned by the engine for the whole run. Scene fields name them with these strings.
class TextureLibrary {
 public:
  // The one library of the process.
  static TextureLibrary& global();
  // A PNG under the asset folder, decoded once; null (and `error`) when it is missing or bad.
  const Texture* load(const std::string& path, const std::string& assetDir, std::string& error);
  // The render texture of that name, made on first use. A later request with another size
  // keeps the first size: one name is one texture for the whole run.
  RenderTexture& renderTexture(const std::string& name, int width, int height);
  // Parses "rt:NAME:WxH"; false for anything else or a size outside 1..4096.
  static bool parseRenderTextureName(const std::string& text, std::string& name, int& width, int& height);
  const std::string* nameOf(const Texture* texture) const;

 private:
  std::vector<std::pair<std::string, std::unique_ptr<Texture>>> textures_;
  std::vector<std::string> failed_;  // paths that did not load, not read again
};

// Scene fields: a texture by asset path ("textures/logo.png"), a render texture as
// "rt:NAME:WxH" ("rt:minimap:256x256"); null or "" for none.
template <> struct FieldCodec<const Texture*> {
  static void read(const nlohmann::json& j, const Texture*& v, LoadContext& ctx);
  static nlohmann::json write(const Texture* const& v);
};
template <> struct FieldCodec<RenderTexture*> {
  static void read(const nlohmann::json& j, RenderTexture*& v, LoadContext& ctx);
  static nlohmann::json write(RenderTexture* const& v);
};

}  // namespace wr
