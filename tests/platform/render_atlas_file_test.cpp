#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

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
    ASSERT_TRUE(SaveAtlas(atlas, png, json, &error)) << error;
    {
      std::ofstream out(std::string(c.file) == "png" ? png : json, std::ios::trunc);
      out << c.bytes;
    }
    Atlas kept = back;
    std::string why;
    EXPECT_FALSE(LoadAtlas(png, json, &kept, &why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(kept.regions.size(), back.regions.size()) << c.what;
  }
}

}  // namespace
}  // namespace bs
