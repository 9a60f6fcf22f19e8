#include "platform/ui/image.h"

#include <filesystem>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/render/texture.h"

namespace wr {

void Image::created() {
  // Sprites come from the asset folder only: a path that could leave it (absolute, or climbing
  // out with "..") is refused here once, so the renderer never opens it.
  if (spritePath.empty() || sprite) return;
  const std::filesystem::path p(spritePath);
  bool escapes = p.is_absolute() || p.has_root_name();
  for (const auto& part : p)
    if (part == "..") escapes = true;
  if (escapes) {
    log("sprite path outside the assets refused: " + spritePath);
    spritePath.clear();
    return;
  }
  // Loaded when the image comes into being, so that a missing file shows in the log at scene
  // start and the first frame does not stall on decoding.
  std::string name;
  int w = 0, h = 0;
  if (TextureLibrary::parseRenderTextureName(spritePath, name, w, h)) {
    sprite = &TextureLibrary::global().renderTexture(name, w, h);
    return;
  }
  std::string error;
  sprite = TextureLibrary::global().load(spritePath, engine().assetDir().string(), error);
  if (!sprite && !error.empty()) log(error);
}

void Image::describe(ComponentFields<Image>& f) {
  f.field("color", &Image::color)
      .field("spritePath", &Image::spritePath)
      .field("rounded", &Image::rounded)
      .field("raycastTarget", &Image::raycastTarget)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount)
      .field("ringWidth", &Image::ringWidth);
}

}  // namespace wr
