#include "platform/render/font_atlas.h"

#include <algorithm>
#include <cmath>

#include <stb_truetype.h>

#include "platform/asset_file.h"

namespace wr {

namespace {
// Enough sizes for every label of a screen in a couple of window sizes; older ones are dropped.
constexpr std::size_t kMaxCachedFonts = 24;
}  // namespace

// Needs i < s.size(). At least one byte is consumed even when malformed, so loops that call this
// come to an end.
std::uint32_t nextCodepoint(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || c >= 0xF8) return 0xFFFD;
  // Keeps the lead byte's payload bits. For C3 B1, extra is 1 and C3 & 1F gives 3; then 3 << 6 |
  // 31 gives F1, which is ñ.
  std::uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is left unread, so an ASCII letter after a cut-off sequence still decodes
    // on the next call.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

FontLibrary& FontLibrary::global() {
  static FontLibrary library;
  return library;
}

bool FontLibrary::loadFile(bool bold) {
  auto& bytes = bold ? boldFile_ : regular_;
  bool& tried = bold ? triedBold_ : triedRegular_;
  if (!tried) {
    tried = true;
    std::string text, error;
    if (readAssetFile(assetDir_, assetDir_, bold ? kBoldFile : kRegularFile, text, error)) bytes.assign(text.begin(), text.end());
  }
  return !bytes.empty();
}

bool FontLibrary::open(const std::filesystem::path& assetDir, std::string& error) {
  assetDir_ = assetDir;
  regular_.clear();
  boldFile_.clear();
  triedRegular_ = triedBold_ = false;
  cache_.clear();
  std::string text;
  const std::filesystem::path where = assetDir / kRegularFile;
  if (!readAssetFile(assetDir, assetDir, kRegularFile, text, error)) {
    error = "the font " + where.string() + " cannot be read (" + error + "): the game ships it in its assets";
    return false;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  stbtt_fontinfo info;
  const int offset = text.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&info, data, offset)) {
    error = "the font " + where.string() + " is not a TrueType font";
    return false;
  }
  regular_.assign(text.begin(), text.end());
  triedRegular_ = true;
  return true;
}

const BakedFont* FontLibrary::font(bool bold, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, kMaxBakedSize);
  for (auto it = cache_.begin(); it != cache_.end(); ++it)
    if ((*it)->bold_ == bold && (*it)->pixelSize_ == pixelSize) {
      // splice relinks the list node without moving the font, so pointers handed out earlier stay
      // good.
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front().get();
    }
  // Bold falls back to the regular file. The result is still cached as bold, so the next bold
  // request finds it.
  if (!loadFile(bold) && !(bold && loadFile(false))) return nullptr;
  const auto& file = (bold && !boldFile_.empty()) ? boldFile_ : regular_;

  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) return nullptr;
  auto f = std::make_unique<BakedFont>();
  f->pixelSize_ = pixelSize;
  f->bold_ = bold;
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  f->ascent_ = ascent * scale;
  f->descent_ = descent * scale;
  f->lineGap_ = gap * scale;

  // Smallest square-ish power-of-two atlas that holds every glyph.
  std::vector<unsigned char> alpha;
  stbtt_bakedchar baked[BakedFont::kCharCount];
  int w = 64, h = 64;
  // Doubles width and height in turn: 64x64, 128x64, 128x128 and so on. The bake returns a
  // positive number only when the glyphs all fit; past 4096x4096 the font is given up.
  for (;;) {
    alpha.assign(static_cast<std::size_t>(w) * h, 0);
    if (stbtt_BakeFontBitmap(file.data(), 0, static_cast<float>(pixelSize), alpha.data(), w, h, BakedFont::kFirstChar,
                             BakedFont::kCharCount, baked) > 0)
      break;
    if (w >= 4096 && h >= 4096) return nullptr;
    if (w <= h) w *= 2;
    else h *= 2;
  }
  f->atlas_ = std::make_unique<Texture>(w, h);
  auto& px = f->atlas_->pixels();
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    // White everywhere with the coverage in alpha, so tinting a glyph doesn't darken its soft
    // edges.
    px[i * 4 + 0] = px[i * 4 + 1] = px[i * 4 + 2] = 255;
    px[i * 4 + 3] = alpha[i];
  }
  for (int i = 0; i < BakedFont::kCharCount; ++i)
    f->glyphs_[i] = {baked[i].x0, baked[i].y0, baked[i].x1, baked[i].y1, baked[i].xoff, baked[i].yoff, baked[i].xadvance};

  cache_.push_front(std::move(f));
  // The new font is already at the front, so the one dropped is always another.
  if (cache_.size() > kMaxCachedFonts) cache_.pop_back();
  return cache_.front().get();
}

std::vector<TextLine> BakedFont::layout(const std::string& utf8, float maxWidth, float scale) const {
  std::vector<TextLine> lines;
  lines.resize(layoutInto(utf8, maxWidth, scale, lines));
  return lines;
}

// Returns at least 1, since empty text still takes one empty line.
std::size_t BakedFont::layoutInto(const std::string& utf8, float maxWidth, float scale, std::vector<TextLine>& lines) const {
  const float aw = static_cast<float>(atlas_->width()), ah = static_cast<float>(atlas_->height());
  auto glyphIndex = [](std::uint32_t cp) {
    if (cp >= static_cast<std::uint32_t>(kFirstChar) && cp < static_cast<std::uint32_t>(kFirstChar + kCharCount))
      return static_cast<int>(cp) - kFirstChar;
    return '?' - kFirstChar;
  };
  const float spaceAdvance = glyphs_[0].xadvance * scale;

  // The lines already there are written over and any beyond the text's are kept for later, so a
  // label laid out again (a clock, a speed, a hint) reuses their room.
  std::size_t used = 0;
  auto newLine = [&]() {
    if (used == lines.size()) lines.emplace_back();
    lines[used].glyphs.clear();
    lines[used].width = 0;
    ++used;
  };
  newLine();
  float penX = 0;
  // A word is the run of bytes [wordStart, wordEnd) and its width; its glyphs are placed when it ends.
  std::size_t wordStart = 0, wordEnd = 0;
  float wordWidth = 0;
  auto place = [&]() {
    TextLine& line = lines[used - 1];
    for (std::size_t j = wordStart; j < wordEnd;) {
      const std::uint32_t cp = nextCodepoint(utf8, j);
      if (cp == '\r') continue;
      const Glyph& q = glyphs_[glyphIndex(cp)];
      // yoff counts from the baseline, so adding the ascent measures from the line's top: ascent
      // 20 and yoff -15 put the glyph 5 pixels down.
      const float x0 = penX + q.xoff * scale, y0 = (ascent_ + q.yoff) * scale;
      line.glyphs.push_back({x0, y0, x0 + (q.x1 - q.x0) * scale, y0 + (q.y1 - q.y0) * scale, q.x0 / aw, q.y0 / ah,
                             q.x1 / aw, q.y1 / ah});
      penX += q.xadvance * scale;
    }
    line.width = penX;
  };

  std::size_t i = 0;
  bool inWord = false;
  bool lineHasWords = false;
  auto flushWord = [&]() {
    if (!inWord) return;
    inWord = false;
    const float needed = (lineHasWords ? spaceAdvance : 0) + wordWidth;
    // A line's first word stays even when too wide, or it would wrap forever. The half pixel
    // absorbs rounding: with a limit of 100, a word ending at 100.4 stays and one ending at 101
    // wraps.
    if (maxWidth > 0 && lineHasWords && penX + needed > maxWidth + 0.5f) {
      newLine();
      penX = 0;
      lineHasWords = false;
    }
    // After a wrap lineHasWords is false, so the space at the break disappears; several spaces
    // between words likewise count as one.
    if (lineHasWords) penX += spaceAdvance;
    place();
    lineHasWords = true;
  };
  while (i < utf8.size()) {
    const std::size_t at = i;
    const std::uint32_t cp = nextCodepoint(utf8, i);
    if (cp == '\n') {
      flushWord();
      newLine();
      penX = 0;
      lineHasWords = false;
    } else if (cp == ' ') {
      flushWord();
      if (!lineHasWords) penX += spaceAdvance;  // leading spaces are kept
    } else if (cp != '\r') {
      if (!inWord) {
        inWord = true;
        wordStart = at;
        wordWidth = 0;
      }
      wordEnd = i;
      wordWidth += glyphs_[glyphIndex(cp)].xadvance * scale;
    } else if (inWord) {
      wordEnd = i;  // a carriage return inside a word is skipped, not a break
    }
  }
  // The last word has no separator after it to flush it.
  flushWord();
  return used;
}

}  // namespace wr
