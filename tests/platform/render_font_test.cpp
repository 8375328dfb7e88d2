/*
 * Tests a font baked into a distance-field atlas: its glyph boxes, measuring and kerning, its
 * saved form, and the UTF-8 decoding of text. The font tests share one Font, loaded once for the
 * suite and reached read-only through F(). The round trip saves that font, loads it into a second
 * one and compares the two, then feeds damaged copies of the file to the second. Tests of failed
 * loads build their own Font, so the shared one stays intact.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "art/dump.h"
#include "platform/render/font.h"
#include "support/scratch.h"

namespace bs {
namespace {

using art::kGameFontPath;

class FontTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The result is only stored here; SetUp turns a
  // failed load into a failure of each test, with the loader's message.
  static void SetUpTestSuite() {
    font_ = new Font;
    std::string error;
    loaded_ = font_->Load(kGameFontPath, &error);
    error_ = error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test reads glyphs of a font
  // that did not load.
  void SetUp() override { ASSERT_TRUE(loaded_) << error_; }
  static const Font& F() { return *font_; }

 private:
  static Font* font_;
  static bool loaded_;
  static std::string error_;
};
Font* FontTest::font_ = nullptr;
bool FontTest::loaded_ = false;
std::string FontTest::error_;

TEST_F(FontTest, BakesEveryGlyphIntoTheAtlas) {
  ASSERT_GT(F().atlasWidth, 0);
  // The field holds one byte per texel, row after row. The cast comes before the product, so the
  // multiplication is done in size_t.
  ASSERT_EQ(F().sdf.size(), static_cast<size_t>(F().atlasWidth) * F().atlasHeight);
  for (uint32_t cp : BakedCodepoints()) {
    const Glyph* g = F().Find(cp);
    ASSERT_NE(g, nullptr) << "U+" << std::hex << cp;
    EXPECT_GT(g->advance, 0) << cp;
    EXPECT_TRUE(g->u0 >= 0 && g->u1 <= 1 && g->v0 >= 0 && g->v1 <= 1) << cp;
    EXPECT_LE(g->u0, g->u1) << cp;
    // A space has an advance but no ink, so only its box may be empty; its width is checked as
    // exactly 0 below.
    if (cp != ' ') {
      EXPECT_GT(g->w, 0) << cp;
      EXPECT_GT(g->h, 0) << cp;
    }
  }
  EXPECT_EQ(F().Find(0x4E2D), nullptr);  // not baked
  EXPECT_EQ(F().Find(' ')->w, 0);

  // Inside an 'H' the field is past the edge value somewhere, outside it is not.
  const Glyph* h = F().Find('H');
  // Glyph edges are stored as fractions of the atlas; times its size they give texel indices. The
  // loops below take x1 and y1 as exclusive ends.
  int x0 = static_cast<int>(h->u0 * F().atlasWidth), x1 = static_cast<int>(h->u1 * F().atlasWidth);
  int y0 = static_cast<int>(h->v0 * F().atlasHeight),
      y1 = static_cast<int>(h->v1 * F().atlasHeight);
  int inside = 0, outside = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint8_t v = F().sdf[static_cast<size_t>(y) * F().atlasWidth + x];
      // Values from 90 to 160 count on neither side, which keeps the slope around the edge out of
      // both totals.
      inside += v > 160;
      outside += v < 90;
    }
  EXPECT_GT(inside, 20);
  EXPECT_GT(outside, 20);
  // Corners of the quad are padding: far outside the glyph.
  EXPECT_LT(F().sdf[static_cast<size_t>(y0) * F().atlasWidth + x0], 60);
}

TEST_F(FontTest, MetricsScaleWithSize) {
  EXPECT_GT(F().Ascent(), 0.5f);
  EXPECT_GT(F().LineHeight(), F().Ascent());
  const Glyph* a = F().Find('A');
  EXPECT_LT(a->yoff, 0);  // capitals rise above the baseline
  // yoff is the top of the box and yoff + h its bottom, with y growing downwards. The bottom of a
  // capital should lie near the baseline at 0; the tolerance is 0.2 of the font size.
  EXPECT_NEAR(a->yoff + a->h, 0, 0.2f);

  EXPECT_GT(F().MeasureWidth("WWW", 32), F().MeasureWidth("iii", 32));
  EXPECT_GT(F().MeasureWidth("Bankshot!", 32), F().MeasureWidth("Bank", 32));
  // Width must be linear in size, so doubling 20 to 40 doubles it, kerning included.
  EXPECT_NEAR(F().MeasureWidth("Nivel 12", 40), 2 * F().MeasureWidth("Nivel 12", 20), 1e-3);
  EXPECT_EQ(F().MeasureWidth("", 32), 0);
  // The widest line counts, not the sum of lines.
  EXPECT_NEAR(F().MeasureWidth("Menu\nSalir del juego", 30),
              F().MeasureWidth("Salir del juego", 30), 1e-3);
  // Unknown code points take the room of '?'.
  EXPECT_NEAR(F().MeasureWidth("\xE4\xB8\xAD", 30), F().MeasureWidth("?", 30), 1e-3);
  EXPECT_GT(F().MeasureWidth("¡Nivel completado!", 30), F().MeasureWidth("Nivel completado", 30));
}

TEST_F(FontTest, KernsPairsThatNeedIt) {
  EXPECT_LT(F().Kerning('A', 'V'), 0);
  EXPECT_EQ(F().Kerning('H', 'H'), 0);
  // Advances are for size 1, so their plain sum can be compared with a width measured at size 1.
  // Kerning must make the pair narrower than that sum.
  float plain = F().Find('A')->advance + F().Find('V')->advance;
  EXPECT_LT(F().MeasureWidth("AV", 1), plain);
}

TEST(FontLoad, ErrorsNameThePathAndLeaveTheFontEmpty) {
  std::string junk = test::Scratch() + "/art_font_test_junk.ttf";
  {
    std::ofstream out(junk, std::ios::binary);
    out << "this is not a font at all, just some words";
  }
  // One path does not exist and the other opens but holds no font, so both ways to fail must name
  // the path and leave lookups and measures empty.
  for (const std::string& path : {std::string("/nonexistent/fonts/Missing-Bold.ttf"), junk}) {
    Font font;
    std::string error;
    EXPECT_FALSE(font.Load(path, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(font.Find('A'), nullptr);
    EXPECT_EQ(font.MeasureWidth("abc", 20), 0);
    EXPECT_EQ(font.Kerning('A', 'V'), 0);
  }
  std::remove(junk.c_str());
}

// The browser reads the field already baked; it must draw and measure exactly as the bake.
TEST_F(FontTest, BakedFileReadsBackTheSameFont) {
  const std::string path = test::Scratch() + "/render_font_test_baked.bin";
  std::string error;
  ASSERT_TRUE(F().SaveBaked(path, &error)) << error;
  Font back;
  ASSERT_TRUE(back.LoadBaked(path, &error)) << error;
  EXPECT_EQ(back.sdf, F().sdf);
  EXPECT_EQ(back.atlasWidth, F().atlasWidth);
  EXPECT_EQ(back.LineHeight(), F().LineHeight());
  EXPECT_EQ(back.Ascent(), F().Ascent());
  for (uint32_t a : BakedCodepoints()) {
    ASSERT_NE(back.Find(a), nullptr);
    EXPECT_EQ(back.Find(a)->u0, F().Find(a)->u0);
    EXPECT_EQ(back.Find(a)->advance, F().Find(a)->advance);
    // Kerning depends on order, so each baked character is tried on the left of these four; 0xF1
    // is ñ.
    for (uint32_t b : {uint32_t('V'), uint32_t('o'), uint32_t('T'), 0xF1u})
      EXPECT_EQ(back.Kerning(a, b), F().Kerning(a, b)) << a << " " << b;
  }
  EXPECT_EQ(back.MeasureWidth("¡Nivel completado! AVATAR", 30),
            F().MeasureWidth("¡Nivel completado! AVATAR", 30));

  // Damaged files are refused with the path and the fault, and leave the font as it was.
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    // The good file is held in memory before the loop below overwrites it, since each damaged
    // variant is written to the same path.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"not a font", "just some words", "not a baked font"},
      {"cut in the glyphs", bytes.substr(0, 200), "cut short"},
      {"cut in the field", bytes.substr(0, bytes.size() - 7), "does not match"},
      {"longer than its field", bytes + "xx", "does not match"},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    // The second font still holds the good data from the first load. Comparing its field after
    // each refusal shows that a failed load does not leave it half replaced.
    std::string why;
    EXPECT_FALSE(back.LoadBaked(path, &why)) << c.what;
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(back.sdf, F().sdf) << c.what;
  }
}

// Valid sequences join their payload bits: C3 B1 gives 3 * 64 + 0x31 = 0xF1. A bad byte becomes
// U+FFFD and decoding resumes at the next byte, so C3 followed by '(' keeps the bracket, and the
// three bytes of a surrogate give three replacements.
TEST(Utf8, DecodesTextAndSurvivesBadBytes) {
  struct Case {
    std::string text;
    std::vector<uint32_t> points;
  } cases[] = {
      {"Hola", {'H', 'o', 'l', 'a'}},
      {"a\xC3\xB1o", {'a', 0xF1, 'o'}},    // año
      {"\xC2\xBF\xC2\xA1", {0xBF, 0xA1}},  // ¿¡
      {"\xE2\x82\xAC", {0x20AC}},          // three bytes
      {"\xF0\x9F\x8E\xAF", {0x1F3AF}},     // four bytes
      {"a\xFF"
       "b",
       {'a', 0xFFFD, 'b'}},                        // stray byte
      {"\xC3", {0xFFFD}},                          // cut short
      {"\xC3(", {0xFFFD, '('}},                    // bad continuation
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.points) << c.text;
}

}  // namespace
}  // namespace bs
