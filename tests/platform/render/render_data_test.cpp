// The renderer's CPU side: primitive shapes, text layout, texture names and decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <stb_image_write.h>

#include "platform/render/font_atlas.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/texture.h"
#include "support/allocation_counter.h"

namespace wr {
namespace {

TEST(PrimitiveMeshes, FitTheUnitCubeAndFaceOutwards) {
  for (PrimitiveMesh kind : {PrimitiveMesh::Box, PrimitiveMesh::Cylinder, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                             PrimitiveMesh::Plane}) {
    // With corners evenly spaced from the x axis, a ring of 10 has none on the z axis: its
    // furthest lies at sin 72 degrees, giving a depth of about 0.951 instead of 1. Rings of 8 and
    // 24 divide by four and reach the full depth.
    for (int segments : {8, 10, 24}) {
      SCOPED_TRACE(testing::Message() << "mesh " << static_cast<int>(kind) << " segments " << segments);
      const MeshData m = buildPrimitive(kind, segments);
      // An empty mesh has to stop the test here, as the loops below would pass without checking
      // anything.
      ASSERT_FALSE(m.indices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      // The bounds start inside out, so the first vertex replaces both.
      Vec3 lo(1e9f), hi(-1e9f);
      for (const MeshVertex& v : m.vertices) {
        lo = glm::min(lo, Vec3(v.px, v.py, v.pz));
        hi = glm::max(hi, Vec3(v.px, v.py, v.pz));
        EXPECT_NEAR(glm::length(Vec3(v.nx, v.ny, v.nz)), 1.0f, 1e-3f);
      }
      EXPECT_NEAR(hi.x - lo.x, 1, 1e-3f);
      EXPECT_NEAR(hi.z - lo.z, 1, 0.15f);  // a triangle's corners do not reach the far side
      EXPECT_NEAR(hi.y - lo.y, kind == PrimitiveMesh::Plane ? 0 : 1, 1e-3f);
      int inward = 0;
      for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        const Vec3 pa(a.px, a.py, a.pz), pb(b.px, b.py, b.pz), pc(c.px, c.py, c.pz);
        // The cross product points to the side from which the corners run counter-clockwise, and
        // its length is twice the triangle's area. A near-zero length therefore has no usable
        // direction and is skipped.
        const Vec3 n = glm::cross(pb - pa, pc - pa);
        if (glm::length(n) < 1e-7f) continue;  // degenerate at a pole
        // Counter-clockwise from outside: the winding agrees with the stored normals.
        if (glm::dot(n, Vec3(a.nx, a.ny, a.nz) + Vec3(b.nx, b.ny, b.nz) + Vec3(c.nx, c.ny, c.nz)) <= 0) ++inward;
      }
      EXPECT_EQ(inward, 0);
    }
  }
}

TEST(TextLayout, BreaksAtNewlinesAndBetweenWordsThatOverflow) {
  const BakedFont* font = FontLibrary::global().font(false, 20);
  ASSERT_NE(font, nullptr) << "the font the game ships";
  const auto one = font->layout("Listo para cargar", 0, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].glyphs.size(), 15u);  // spaces take room but draw nothing

  const auto wrapped = font->layout("Listo para cargar", one[0].width * 0.6f, 1);
  ASSERT_EQ(wrapped.size(), 2u);
  for (const TextLine& line : wrapped) EXPECT_LE(line.width, one[0].width * 0.6f + 0.5f);

  EXPECT_EQ(font->layout("3\n2\n1", 0, 1).size(), 3u);
  // Spanish punctuation is in the atlas; a scale stretches the advance.
  const auto spanish = font->layout("\xC2\xA1Vamos!", 0, 1);
  ASSERT_EQ(spanish.size(), 1u);
  EXPECT_EQ(spanish[0].glyphs.size(), 7u);
  EXPECT_NEAR(font->layout("\xC2\xA1Vamos!", 0, 2)[0].width, spanish[0].width * 2, 0.01f);
}

// A label laid out again (the speedometer, the clock, the hint) is written over its old lines:
// the same result as a fresh layout and, once its texts have each been laid out, no new storage.
TEST(TextLayout, LayingOutAgainOverOldLinesGivesTheFreshLayoutWithoutNewStorage) {
  const BakedFont* font = FontLibrary::global().font(false, 20);
  ASSERT_NE(font, nullptr) << "the font the game ships";
  const struct {
    std::string text;
    float maxWidth;
  } cases[] = {{"Turn the crane to the dumper", 0}, {"16 km/h", 0}, {"", 0}, {"3\n2\n1", 0},
               {"Stop in\r the zone", 60}, {"105 km/h", 0}};
  std::vector<TextLine> lines;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ": " << c.text);
      test::AllocationScope scope;
      const std::size_t count = font->layoutInto(c.text, c.maxWidth, 1, lines);
      if (pass == 1 && test::countsAllocations()) {
        EXPECT_EQ(scope.count(), 0u);
      }
      const auto fresh = font->layout(c.text, c.maxWidth, 1);
      ASSERT_EQ(count, fresh.size());
      for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i].width, fresh[i].width);
        ASSERT_EQ(lines[i].glyphs.size(), fresh[i].glyphs.size());
        for (std::size_t g = 0; g < fresh[i].glyphs.size(); ++g)
          EXPECT_FLOAT_EQ(lines[i].glyphs[g].x0, fresh[i].glyphs[g].x0);
      }
    }
}

TEST(TextLayout, MalformedUtf8DecodesAsReplacementCharacters) {
  // C3 announces one continuation byte but "(" is none, so C3 alone is replaced and "(" survives.
  // F0 announces three, but the text ends after 9F, so both bytes become a single replacement: 6
  // bytes give 5 code points.
  const std::string bad = "a\xC3(b\xF0\x9F";
  // Moved on by nextCodepoint, which must advance on malformed bytes too or the loop would not
  // end.
  std::size_t i = 0;
  std::vector<std::uint32_t> cps;
  while (i < bad.size()) cps.push_back(nextCodepoint(bad, i));
  EXPECT_EQ(cps, (std::vector<std::uint32_t>{'a', 0xFFFD, '(', 'b', 0xFFFD}));
}

TEST(TextureNames, RenderTexturesAreNamedWithTheirSize) {
  struct Case {
    const char* text;
    bool ok;
    const char* name = nullptr;
    int w = 0, h = 0;
  };
  // Sides of 1 and 4096 are accepted, 0 and 5000 are not. An empty name, a missing height,
  // trailing text and a missing prefix are refused as well.
  for (const Case& c : {Case{"rt:minimap:256x256", true, "minimap", 256, 256}, Case{"rt:a:1x4096", true, "a", 1, 4096},
                        Case{"rt:minimap", false}, Case{"rt::2x2", false}, Case{"rt:m:0x2", false},
                        Case{"rt:m:5000x2", false}, Case{"rt:m:2x", false}, Case{"rt:m:2x2x", false},
                        Case{"textures/a.png", false}}) {
    std::string name;
    int w = 0, h = 0;
    EXPECT_EQ(TextureLibrary::parseRenderTextureName(c.text, name, w, h), c.ok) << c.text;
    // The outputs are compared only after a successful parse; a refused name promises nothing
    // about them.
    if (c.ok) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
  // One name is one texture for the whole run.
  RenderTexture& a = TextureLibrary::global().renderTexture("names-test", 8, 8);
  // The first request fixes the size: asking again with 16 x 16 returns the same 8 x 8 texture.
  EXPECT_EQ(&TextureLibrary::global().renderTexture("names-test", 16, 16), &a);
  EXPECT_EQ(a.width(), 8);
}

TEST(TextureDecoding, AcceptsAPngAndRejectsBadOrOversizedImages) {
  std::vector<std::uint8_t> png;
  // Captures nothing, so it converts to the plain function pointer stb expects; the target vector
  // travels through ctx. Appending keeps the bytes whole however many pieces they arrive in.
  auto sink = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  // One opaque red pixel and one half-transparent blue one, four bytes each, which makes the row
  // stride 8.
  const std::uint8_t pixels[2 * 4] = {255, 0, 0, 255, 0, 0, 255, 128};
  ASSERT_TRUE(stbi_write_png_to_func(sink, &png, 2, 1, 4, pixels, 8));
  std::string error;
  auto t = Texture::decode(png.data(), png.size(), error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width(), 2);
  // Offset 4 skips the first pixel. Blue stays 255 beside an alpha of 128, so decoding does not
  // multiply colour by alpha.
  EXPECT_EQ(t->pixels()[4 + 2], 255);
  EXPECT_EQ(t->pixels()[4 + 3], 128);

  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(Texture::decode(junk, sizeof junk, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Texture::decode(nullptr, 0, error));

  // A header claiming 5000 x 1 pixels is refused before anything is allocated for it.
  std::vector<std::uint8_t> wide;
  std::vector<std::uint8_t> row(5000 * 4, 9);
  // The file itself is a valid PNG, so its width is the only reason to refuse it.
  ASSERT_TRUE(stbi_write_png_to_func(sink, &wide, 5000, 1, 4, row.data(), 5000 * 4));
  EXPECT_FALSE(Texture::decode(wide.data(), wide.size(), error));
  // The error string still holds text from the earlier failures, so the check looks for the
  // wording of this one.
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

}  // namespace
}  // namespace wr
