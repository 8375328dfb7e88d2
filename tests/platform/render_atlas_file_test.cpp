/*
 * Saves the game's atlas, loads it back and compares the two, once as a PNG and once as a pixel
 * file, each with a JSON file of regions beside it. Each test then overwrites a file with damaged
 * bytes and checks that loading fails, that the message says why, and that the atlas passed in
 * keeps what it held. StoredZlib builds the compressed form of the pixels for the second test, so
 * that no compressor is needed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "art/atlas.h"
#include "platform/render/atlas_file.h"
#include "support/scratch.h"

namespace bs {
namespace {

// The browser loads the game's atlas from files made at build time; it must be the same
// atlas to the last byte, hidden colours of transparent pixels included.
TEST(AtlasFile, SavedAtlasLoadsBackTheSameAndDamageIsNamed) {
  const std::string png = test::Scratch() + "/atlas.png", json = test::Scratch() + "/atlas.json";
  const Atlas atlas = art::BuildGameAtlas();
  std::string error;
  ASSERT_TRUE(SaveAtlas(atlas, png, json, &error)) << error;
  Atlas back;
  ASSERT_TRUE(LoadAtlas(png, json, &back, &error)) << error;
  EXPECT_EQ(back.width, atlas.width);
  EXPECT_EQ(back.height, atlas.height);
  EXPECT_TRUE(back.rgba == atlas.rgba);
  // With equal counts, finding every saved name in the loaded atlas also shows that no region was
  // added.
  ASSERT_EQ(back.regions.size(), atlas.regions.size());
  for (const auto& [name, r] : atlas.regions) {
    const AtlasRegion* b = back.Find(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->x, r.x) << name;
    EXPECT_EQ(b->u1, r.u1) << name;
    EXPECT_EQ(b->pivotY, r.pivotY) << name;
    EXPECT_EQ(b->pixelsPerUnit, r.pixelsPerUnit) << name;
    EXPECT_EQ(b->border, r.border) << name;
  }

  // Each case replaces one of the two files and leaves the other good. The "region outside" case
  // repeats the atlas's true width and height, so the sizes agree and only the region's width of
  // 99999 can be at fault.
  struct Case {
    const char* what;
    const char* file;  // "png" or "json"
    std::string bytes;
    const char* says;
  } cases[] = {
      {"image not a PNG", "png", "no picture here", "not a PNG"},
      {"regions not JSON", "json", "{\"width\": 4,", "atlas '"},
      {"region outside", "json",
       "{\"width\":" + std::to_string(atlas.width) + ",\"height\":" + std::to_string(atlas.height) +
           ",\"regions\":{\"wall\":[0,0,99999,4,0,0,1,1,0.5,0.5,96,0]}}",
       "outside the image"},
      {"size differs", "json", "{\"width\":8,\"height\":8,\"regions\":{}}", "its regions say 8x8"},
  };
  for (const Case& c : cases) {
    // Writes both files afresh, so that the damage of the case before does not reach this one.
    ASSERT_TRUE(SaveAtlas(atlas, png, json, &error)) << error;
    {
      std::ofstream out(std::string(c.file) == "png" ? png : json, std::ios::trunc);
      out << c.bytes;
    }
    // Starts as a good atlas, to show that a failed load does not empty it.
    Atlas kept = back;
    std::string why;
    EXPECT_FALSE(LoadAtlas(png, json, &kept, &why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(kept.regions.size(), back.regions.size()) << c.what;
  }
}

// A zlib stream of stored (uncompressed) blocks: what any deflater may give, made here
// without one.
std::string StoredZlib(const std::vector<uint8_t>& data) {
  // The two header bytes name the deflate method; read as one big-endian number they must divide
  // by 31, and 0x7801 is 31 * 991.
  std::string z = "\x78\x01";
  size_t at = 0;
  do {
    // A stored block holds its length in 16 bits, so 65535 bytes is the most it can take: 70000
    // bytes become blocks of 65535 and 4465. The loop tests at its end, so empty data still gets
    // the one final block a stream needs.
    const size_t n = std::min<size_t>(65535, data.size() - at);
    // 1 marks the last block and 0 the others. The block type for stored data is also 0, so the
    // flag fills the whole byte.
    z += static_cast<char>(at + n == data.size() ? 1 : 0);
    // The length goes low byte first, followed by its bitwise complement, which a reader uses to
    // check it.
    z += static_cast<char>(n & 0xff);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xff);
    z += static_cast<char>((~n >> 8) & 0xff);
    z.append(reinterpret_cast<const char*>(data.data()) + at, n);
    at += n;
  } while (at < data.size());
  // Adler-32 of the uncompressed bytes. For the single byte 1 both sums are 2, which gives
  // 0x00020002. Unlike the block lengths, it is written high byte first.
  uint32_t a = 1, b = 0;
  for (uint8_t c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) z += static_cast<char>((adler >> shift) & 0xff);
  return z;
}

// The page hands the game the atlas's bare pixels, inflated by the browser, or the zlib stream
// itself where the browser cannot inflate: both load as the same atlas; anything else is named.
TEST(AtlasFile, PixelsLoadBareOrAsAZlibStreamAndDamageIsNamed) {
  const std::string px = test::Scratch() + "/atlas.pixels", json = test::Scratch() + "/atlas.json";
  const Atlas atlas = art::BuildGameAtlas();
  std::string error;
  ASSERT_TRUE(SaveAtlasPixels(atlas, px, json, &error)) << error;
  Atlas back;
  ASSERT_TRUE(LoadAtlasPixels(px, json, &back, &error)) << error;
  EXPECT_TRUE(back.rgba == atlas.rgba);
  EXPECT_EQ(back.regions.size(), atlas.regions.size());
  {
    // Binary mode keeps bytes that look like line ends unchanged. The JSON file stays as saved,
    // since the regions are the same for both forms.
    std::ofstream out(px, std::ios::binary | std::ios::trunc);
    out << StoredZlib(atlas.rgba);
  }
  Atlas inflated;
  ASSERT_TRUE(LoadAtlasPixels(px, json, &inflated, &error)) << error;
  EXPECT_TRUE(inflated.rgba == atlas.rgba);
  ASSERT_NE(inflated.Find("wall"), nullptr);

  // Half the pixels in a well-formed stream: it inflates without error, so only the comparison
  // with the size in the JSON can refuse it.
  const std::vector<uint8_t> half(atlas.rgba.begin(), atlas.rgba.begin() + atlas.rgba.size() / 2);
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"neither pixels nor zlib", "no pixels here", "neither the image's pixels nor a zlib"},
      {"too few pixels, bare", std::string(16, '\0'), "neither the image's pixels nor a zlib"},
      {"too few pixels, inflated", StoredZlib(half), "its regions say"},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(px, std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    Atlas kept = back;
    std::string why;
    EXPECT_FALSE(LoadAtlasPixels(px, json, &kept, &why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    EXPECT_NE(why.find(px), std::string::npos) << c.what << ": " << why;
    EXPECT_TRUE(kept.rgba == back.rgba) << c.what;
  }
  std::string why;
  EXPECT_FALSE(LoadAtlasPixels(test::Scratch() + "/none.pixels", json, &back, &why));
  EXPECT_NE(why.find("cannot read it"), std::string::npos) << why;
}

}  // namespace
}  // namespace bs
