#include "platform/render/texture.h"

#include <atomic>
#include <charconv>
#include <filesystem>

#include <stb_image.h>

#include "platform/asset_file.h"

namespace wr {

namespace {
// Downloaded promo images and asset textures alike: nothing larger than this is decoded.
constexpr int kMaxTextureSide = 4096;
// This limit also keeps the byte count within int, which the stb calls take.
constexpr std::size_t kMaxEncodedBytes = 32u << 20;
}  // namespace

// Negative sides become 0, giving an empty image. The pixel count uses the clamped members, so
// they must stay declared before pixels_. New pixels are transparent black; 2x2 takes 16 bytes.
Texture::Texture(int width, int height)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0) {
  // Atomic, so textures made on different threads still get different serials.
  static std::atomic<std::uint64_t> next{1};
  serial_ = next++;
}

std::unique_ptr<Texture> Texture::decode(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (!data || size == 0) {
    error = "empty image";
    return nullptr;
  }
  if (size > kMaxEncodedBytes) {
    error = "image too large (" + std::to_string(size) + " bytes)";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  // Check the header's size before decoding, so a hostile header cannot make us allocate.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) {
    error = std::string("not an image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
    error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
    return nullptr;
  }
  // The final 4 asks for RGBA whatever the file holds; `channels` only receives the file's own
  // count.
  unsigned char* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!rgba) {
    error = std::string("bad image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return nullptr;
  }
  auto tex = std::make_unique<Texture>(w, h);
  // Copied because stb's buffer has to go back through stbi_image_free, which the vector could not
  // do.
  std::copy(rgba, rgba + static_cast<std::size_t>(w) * h * 4, tex->pixels().begin());
  stbi_image_free(rgba);
  return tex;
}

TextureLibrary& TextureLibrary::global() {
  static TextureLibrary library;
  return library;
}

const Texture* TextureLibrary::load(const std::string& path, const std::string& assetDir, std::string& error) {
  const std::string key = (std::filesystem::path(assetDir) / path).lexically_normal().string();
  for (auto& [name, tex] : textures_)
    if (name == key) return tex.get();
  if (std::find(failed_.begin(), failed_.end(), key) != failed_.end()) {
    error.clear();  // reported the first time
    return nullptr;
  }
  std::string bytes;
  if (!readFileThroughSdl(key, bytes, error, kMaxEncodedBytes)) {
    error = "no texture file " + key + " (" + error + ")";
    failed_.push_back(key);
    return nullptr;
  }
  auto tex = Texture::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
  if (!tex) {
    error = key + ": " + error;
    failed_.push_back(key);
    return nullptr;
  }
  textures_.emplace_back(key, std::move(tex));
  return textures_.back().second.get();
}

RenderTexture& TextureLibrary::renderTexture(const std::string& name, int width, int height) {
  const std::string key = "rt:" + name;
  // The static_cast relies on entries with an "rt:" key having been made below as RenderTexture.
  for (auto& [n, tex] : textures_)
    if (n == key) return static_cast<RenderTexture&>(*tex);
  textures_.emplace_back(key, std::make_unique<RenderTexture>(width, height));
  return static_cast<RenderTexture&>(*textures_.back().second);
}

// For "rt:minimap:256x128" the last colon is at 10, so the name is the 7 characters from 3 and the
// rest is the size. Splitting at the last colon lets a name contain colons itself. The outputs may
// already be changed when the result is false.
bool TextureLibrary::parseRenderTextureName(const std::string& text, std::string& name, int& width, int& height) {
  if (text.rfind("rt:", 0) != 0) return false;
  const auto colon = text.rfind(':');
  if (colon <= 3) return false;
  name = text.substr(3, colon - 3);
  const std::string size = text.substr(colon + 1);
  const auto x = size.find('x');
  if (name.empty() || x == std::string::npos) return false;
  const char* b = size.data();
  auto r1 = std::from_chars(b, b + x, width);
  auto r2 = std::from_chars(b + x + 1, b + size.size(), height);
  // Both numbers must use up their text, so "256x128px" is refused; a minus sign parses but fails
  // the range check.
  if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + size.size()) return false;
  return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide;
}

// Compares addresses, giving null for a texture made outside the library. The result points into
// the list, so use it before another texture is added.
const std::string* TextureLibrary::nameOf(const Texture* texture) const {
  for (auto& [n, tex] : textures_)
    if (tex.get() == texture) return &n;
  return nullptr;
}

void FieldCodec<const Texture*>::read(const nlohmann::json& j, const Texture*& v, LoadContext& ctx) {
  v = nullptr;
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
  if (!j.is_string()) ctx.fail("expected a texture path, got " + j.dump());
  const std::string text = j.get<std::string>();
  std::string name;
  int w = 0, h = 0;
  if (text.rfind("rt:", 0) == 0) {
    if (!TextureLibrary::parseRenderTextureName(text, name, w, h))
      ctx.fail("bad render texture \"" + text + "\" (expected rt:NAME:WxH)");
    v = &TextureLibrary::global().renderTexture(name, w, h);
    return;
  }
  std::string error;
  v = TextureLibrary::global().load(text, ctx.assetDir().string(), error);
  if (!v) ctx.fail(error);
}

nlohmann::json FieldCodec<const Texture*>::write(const Texture* const& v) {
  if (!v) return nullptr;
  const std::string* name = TextureLibrary::global().nameOf(v);
  // A texture from outside the library has no key, so a fixed label is written for it.
  return name ? nlohmann::json(*name) : nlohmann::json("(texture)");
}

void FieldCodec<RenderTexture*>::read(const nlohmann::json& j, RenderTexture*& v, LoadContext& ctx) {
  v = nullptr;
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
  if (!j.is_string()) ctx.fail("expected a render texture \"rt:NAME:WxH\", got " + j.dump());
  std::string name;
  int w = 0, h = 0;
  // The parser itself insists on "rt:", so an image path is refused here.
  if (!TextureLibrary::parseRenderTextureName(j.get<std::string>(), name, w, h))
    ctx.fail("bad render texture " + j.dump() + " (expected rt:NAME:WxH)");
  v = &TextureLibrary::global().renderTexture(name, w, h);
}

nlohmann::json FieldCodec<RenderTexture*>::write(RenderTexture* const& v) {
  if (!v) return nullptr;
  const std::string* name = TextureLibrary::global().nameOf(v);
  if (!name) return "(render texture)";
  // The key already starts with "rt:", so adding the size gives the form read() accepts, such as
  // "rt:minimap:256x256".
  return *name + ":" + std::to_string(v->width()) + "x" + std::to_string(v->height());
}

}  // namespace wr
