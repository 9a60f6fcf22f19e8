#include "platform/render/ui_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/render/font_atlas.h"
#include "platform/render/painter_2d.h"
#include "platform/render/stable_order.h"
#include "platform/render/texture.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace wr {

namespace {

constexpr int kWheelSize = 256;

// A steering wheel seen from the driver: rim, three spokes, hub and a red mark at the top so
// that its turn is easy to read.
std::unique_ptr<Texture> makeWheel() {
  auto t = std::make_unique<Texture>(kWheelSize, kWheelSize);
  auto& px = t->pixels();
  const float c = kWheelSize / 2.0f;
  auto cover = [](float d) { return std::clamp(d + 0.5f, 0.0f, 1.0f); };  // d: pixels inside the edge
  for (int y = 0; y < kWheelSize; ++y)
    for (int x = 0; x < kWheelSize; ++x) {
      const float dx = x + 0.5f - c, dy = y + 0.5f - c;
      const float r = std::sqrt(dx * dx + dy * dy) / c;  // 0 centre, 1 edge
      const float pxPerUnit = c;
      float rim = cover(std::min(0.98f - r, r - 0.78f) * pxPerUnit);
      const float hub = cover((0.22f - r) * pxPerUnit);
      // Spokes to the left, right and bottom (angles on screen, y down).
      float spoke = 0;
      if (r < 0.8f)
        for (float a : {0.0f, math::kPi, math::kPi / 2}) {
          const float along = dx * std::cos(a) + dy * std::sin(a);
          const float across = std::abs(-dx * std::sin(a) + dy * std::cos(a));
          if (along > 0) spoke = std::max(spoke, cover(0.07f * pxPerUnit - across));
        }
      const float alpha = std::max({rim, hub, spoke});
      const bool mark = r > 0.76f && std::abs(dx) < 0.06f * c && dy < 0;
      const std::size_t i = (static_cast<std::size_t>(y) * kWheelSize + x) * 4;
      const float shade = mark ? 1.0f : 0.85f - 0.25f * r;
      px[i] = static_cast<std::uint8_t>(255 * shade);
      px[i + 1] = static_cast<std::uint8_t>(255 * (mark ? 0.2f : shade));
      px[i + 2] = static_cast<std::uint8_t>(255 * (mark ? 0.15f : shade));
      px[i + 3] = static_cast<std::uint8_t>(255 * alpha);
    }
  return t;
}

Color scaled(Color c, float k, float alpha) { return {c.r * k, c.g * k, c.b * k, c.a * alpha}; }

// Pressed controls look pushed in; controls that do not respond look faded.
float pressShade(const SceneObject& o, bool& faded) {
  faded = false;
  if (auto* b = o.getComponent<Button>(); b && b->isEnabled()) {
    if (!b->isInteractable()) faded = true;
    else if (b->isPressed()) return 0.7f;
  }
  if (auto* t = o.getComponent<TouchButtonControl>(); t && t->isEnabled() && t->isPressed()) return 0.7f;
  if (auto* a = o.getComponent<TouchAxisControl>(); a && a->isEnabled() && a->isHeld()) return 0.7f;
  return 1.0f;
}

}  // namespace

// A share of a disc clockwise from the top, or of a ring when `ringWidth` (a share of the radius)
// is above 0: thin wedges, each a quad from the inner edge (the centre for a disc) to the outer.
void UiPainter::drawRadial(const ScreenRect& r, float amount, float ringWidth, const Color& c) {
  if (amount <= 0) return;
  constexpr int kSegments = 64;
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  const float outer = std::min(r.width, r.height) / 2;
  const float inner = outer * (1 - std::clamp(ringWidth > 0 ? ringWidth : 1.0f, 0.0f, 1.0f));
  const int n = std::max(1, static_cast<int>(std::ceil(amount * kSegments)));
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto at = [&](float radius, float turn) {  // turn 0 at the top, clockwise on screen (y down)
    const float a = turn * 2 * math::kPi - math::kPi / 2;
    return Vec2{centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius};
  };
  for (int i = 0; i < n; ++i) {
    const float t0 = amount * i / n, t1 = amount * (i + 1) / n;
    const Vec2 pts[4] = {at(inner, t0), at(outer, t0), at(outer, t1), at(inner, t1)};
    painter_.quad(pts, uv, c, nullptr);
  }
}

UiPainter::UiPainter(Painter2D& painter, Engine& engine) : painter_(painter), engine_(engine), wheel_(makeWheel()) {}

// A sprite named by path is loaded on first draw; one that cannot be loaded is reported once
// (the library remembers the failure) and the image draws as its plain colour.
const Texture* UiPainter::spriteOf(Image& image) {
  if (image.sprite || image.spritePath.empty()) return image.sprite;
  std::string error;
  const Texture* t = TextureLibrary::global().load(image.spritePath, engine_.assetDir().string(), error);
  if (!t && !error.empty()) engine_.log().warning("Image", error);
  return t;
}
UiPainter::~UiPainter() = default;

void UiPainter::draw(Scene& scene, int screenWidth, int screenHeight, int minSortOrder, int maxSortOrder) {
  if (&scene != layoutScene_) {
    layouts_.clear();  // the labels went with their scene
    layoutScene_ = &scene;
  }
  canvases_.clear();
  for (SceneObject* root : scene.roots()) collectCanvases(*root, false, minSortOrder, maxSortOrder);
  sortStably(canvases_.begin(), canvases_.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* c : canvases_) drawObject(c->object(), *c, screenWidth, screenHeight);
}

// The live canvases in scene order; a canvas inside another one is drawn as part of it.
void UiPainter::collectCanvases(SceneObject& o, bool insideCanvas, int minSortOrder, int maxSortOrder) {
  if (!o.activeInHierarchy()) return;
  Canvas* c = o.getComponent<Canvas>();
  const bool live = c && c->isEnabled();
  if (live && !insideCanvas && c->sortOrder >= minSortOrder && c->sortOrder < maxSortOrder) canvases_.push_back(c);
  for (SceneObject* child : o.children()) collectCanvases(*child, insideCanvas || live, minSortOrder, maxSortOrder);
}

std::span<const TextLine> UiPainter::linesOf(const TextLabel& label, const BakedFont& font, float width, float scale) {
  Layout& l = layouts_[&label];
  if (l.font != &font || l.width != width || l.scale != scale || l.text != label.text) {
    l.text = label.text;
    l.width = width;
    l.scale = scale;
    l.font = &font;
    l.lineCount = font.layoutInto(label.text, width, scale, l.lines);
  }
  return {l.lines.data(), l.lineCount};
}

void UiPainter::drawObject(SceneObject& o, const Canvas& canvas, int sw, int sh) {
  if (!o.activeInHierarchy()) return;
  if (auto* rectComp = o.getComponent<UiRect>()) {
    const ScreenRect r = rectComp->screenRect(sw, sh);
    const float alpha = effectiveAlpha(o);
    if (alpha > 0) {
      bool faded = false;
      const float shade = pressShade(o, faded);
      const float fade = faded ? 0.55f : 1.0f;

      if (auto* img = o.getComponent<Image>(); img && img->isEnabled()) {
        const Color c = scaled(img->color, shade * (faded ? 0.8f : 1.0f), alpha * fade);
        const float amount = std::clamp(img->fillAmount, 0.0f, 1.0f);
        if (img->fillMethod == ImageFill::Radial) drawRadial(r, amount, img->ringWidth, c);
        else if (img->fillMethod == ImageFill::Horizontal) {
          ScreenRect part = r;
          part.width = r.width * amount;
          if (part.width > 0) painter_.rect(part, c, spriteOf(*img));
        } else if (const Texture* sprite = spriteOf(*img)) painter_.rect(r, c, sprite);
        else if (img->rounded) painter_.roundedRect(r, std::min(r.width, r.height) * 0.25f, c);
        else painter_.rect(r, c);
      }
      if (auto* s = o.getComponent<Slider>(); s && s->isEnabled()) {
        painter_.rect(r, scaled(s->backgroundColor, 1, alpha));
        ScreenRect fill = r;
        fill.width = r.width * std::clamp(s->normalized(), 0.0f, 1.0f);
        painter_.rect(fill, scaled(s->fillColor, 1, alpha));
      }
      if (auto* t = o.getComponent<Toggle>(); t && t->isEnabled()) {
        const float side = std::min(r.width, r.height) * 0.8f;
        const ScreenRect box{r.x + (r.height - side) / 2, r.y + (r.height - side) / 2, side, side};
        const float tFade = t->isInteractable() ? 1.0f : 0.55f;
        painter_.roundedRect(box, side * 0.15f, Color{0.15f, 0.15f, 0.15f, alpha * tFade});
        const ScreenRect inner{box.x + side * 0.1f, box.y + side * 0.1f, side * 0.8f, side * 0.8f};
        painter_.roundedRect(inner, side * 0.1f, Color{0.95f, 0.95f, 0.95f, alpha * tFade});
        if (t->isOn) {
          // A check mark: two strokes, short one down to the right, long one up to the right.
          const Vec2 a{inner.x + inner.width * 0.18f, inner.y + inner.height * 0.55f};
          const Vec2 b{inner.x + inner.width * 0.42f, inner.y + inner.height * 0.8f};
          const Vec2 cpt{inner.x + inner.width * 0.85f, inner.y + inner.height * 0.22f};
          const float w = side * 0.07f;
          const Color ink{0.1f, 0.6f, 0.15f, alpha * tFade};
          const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
          for (auto [p, q] : {std::pair{a, b}, std::pair{b, cpt}}) {
            const Vec2 d = glm::normalize(q - p), n{-d.y * w, d.x * w};
            const Vec2 pts[4] = {p - d * w + n, q + d * w + n, q + d * w - n, p - d * w - n};
            painter_.quad(pts, uv, ink, nullptr);
          }
        }
      }
      if (auto* a = o.getComponent<TouchAxisControl>();
          a && a->isEnabled() && a->style == AxisControlStyle::SteeringWheel) {
        const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        const float half = std::min(r.width, r.height) / 2;
        const float rad = a->shownAngle() * math::kDegToRad;  // clockwise on screen (y down)
        const Vec2 ax{std::cos(rad) * half, std::sin(rad) * half}, ay{-std::sin(rad) * half, std::cos(rad) * half};
        const Vec2 pts[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
        const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        painter_.quad(pts, uv, Color{shade, shade, shade, alpha}, wheel_.get());
      }
      if (auto* label = o.getComponent<TextLabel>(); label && label->isEnabled() && !label->text.empty()) {
        // Rasterise at the size the text has on this screen, so it is sharp at any window size.
        const float onScreen = label->fontSize * canvas.scaleFor(sw, sh);
        const int baked = std::clamp(static_cast<int>(std::lround(onScreen)), 4, FontLibrary::kMaxBakedSize);
        if (const BakedFont* font = FontLibrary::global().font(label->bold, baked); font && onScreen >= 1) {
          const float scale = onScreen / baked;
          const auto lines = linesOf(*label, *font, r.width, scale);
          const float lineH = font->lineHeight() * scale;
          const float top = r.y + (r.height - lineH * lines.size()) / 2;
          const Color ink = scaled(label->color, 1, alpha);
          const float rim = label->outlineWidth * canvas.scaleFor(sw, sh);
          const Color rimInk = scaled(label->outlineColor, 1, alpha);
          for (std::size_t li = 0; li < lines.size(); ++li) {
            const auto& line = lines[li];
            float x = r.x;
            if (label->align == TextAlign::Center) x += (r.width - line.width) / 2;
            else if (label->align == TextAlign::Right) x += r.width - line.width;
            // Whole pixels keep the glyphs as sharp as they were baked.
            x = std::round(x);
            const float y = std::round(top + li * lineH);
            auto glyphsAt = [&](float ox, float oy, const Color& c) {
              for (const GlyphQuad& g : line.glyphs) {
                const Vec2 pts[4] = {{x + ox + g.x0, y + oy + g.y0}, {x + ox + g.x1, y + oy + g.y0},
                                     {x + ox + g.x1, y + oy + g.y1}, {x + ox + g.x0, y + oy + g.y1}};
                const Vec2 uv[4] = {{g.s0, g.t0}, {g.s1, g.t0}, {g.s1, g.t1}, {g.s0, g.t1}};
                painter_.quad(pts, uv, c, &font->atlas());
              }
            };
            // The rim: the line drawn eight times around its place in the outline's colour.
            if (rim > 0)
              for (int k = 0; k < 8; ++k) {
                const float a = k * math::kPi / 4;
                glyphsAt(std::round(std::cos(a) * rim), std::round(std::sin(a) * rim), rimInk);
              }
            glyphsAt(0, 0, ink);
            glyphs_ += static_cast<int>(line.glyphs.size());
          }
        }
      }
    }
  }
  for (SceneObject* child : o.children()) drawObject(*child, canvas, sw, sh);
}

}  // namespace wr
