#pragma once
// Text for the UI: the DejaVu fonts the game ships (fonts/ of the asset folder) rasterised with
// stb_truetype at the pixel size the text has on screen (so it stays crisp at any window size),
// one atlas per font and size, kept while used.
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace wr {

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels, y down, relative to the line's top left
  float s0, t0, s1, t1;  // atlas coordinates
};

struct TextLine {
  std::vector<GlyphQuad> glyphs;
  float width = 0;
};

class BakedFont {
 public:
  // Latin-1 covers the game's English and Spanish texts; other characters draw as '?'.
  static constexpr int kFirstChar = 32;
  static constexpr int kCharCount = 224;

  int pixelSize() const { return pixelSize_; }
  bool bold() const { return bold_; }
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  float ascent() const { return ascent_; }
  const Texture& atlas() const { return *atlas_; }
  // Lays UTF-8 text out in lines, breaking at '\n' and, when `maxWidth` > 0, between words that
  // would overflow it; `scale` stretches the baked size (1 when baked at the drawn size).
  std::vector<TextLine> layout(const std::string& utf8, float maxWidth, float scale) const;
  // The same, written over the first lines of `lines` so that their storage is reused; returns how
  // many of them the text takes (the rest are left as they were).
  std::size_t layoutInto(const std::string& utf8, float maxWidth, float scale, std::vector<TextLine>& lines) const;

 private:
  friend class FontLibrary;
  struct Glyph {
    std::uint16_t x0, y0, x1, y1;
    float xoff, yoff, xadvance;
  };
  int pixelSize_ = 0;
  bool bold_ = false;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::unique_ptr<Texture> atlas_;
  Glyph glyphs_[kCharCount]{};
};

class FontLibrary {
 public:
  static FontLibrary& global();
  static constexpr const char* kRegularFile = "fonts/DejaVuSans.ttf";
  static constexpr const char* kBoldFile = "fonts/DejaVuSans-Bold.ttf";  // the regular face stands in without it
  // Reads the font files from `assetDir` (the source tree's until this is called), dropping any
  // read before; false with `error` naming the file when the regular face is missing or is not a
  // font, in which case no label could be drawn.
  bool open(const std::filesystem::path& assetDir, std::string& error);
  // Sizes above this are drawn from the atlas of this size, stretched.
  static constexpr int kMaxBakedSize = 160;
  // The font at a pixel size (clamped to 4..kMaxBakedSize); null when the font file is missing.
  const BakedFont* font(bool bold, int pixelSize);
  std::size_t cachedCount() const { return cache_.size(); }

 private:
  bool loadFile(bool bold);
  std::filesystem::path assetDir_ = WR_DEFAULT_ASSET_DIR;
  std::vector<unsigned char> regular_, boldFile_;
  bool triedRegular_ = false, triedBold_ = false;
  std::list<std::unique_ptr<BakedFont>> cache_;  // most recently used first
};

// Decodes one UTF-8 sequence at `i` (advancing it); malformed bytes give U+FFFD.
std::uint32_t nextCodepoint(const std::string& s, std::size_t& i);

}  // namespace wr
