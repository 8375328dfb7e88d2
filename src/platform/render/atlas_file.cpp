// The one place the program compiles the PNG reader, PNG only; static linkage keeps its
// symbols from meeting another copy elsewhere.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/render/atlas_file.h"
#include "platform/render/png.h"

namespace bs {

namespace {

bool ReadAll(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  bytes->assign(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  return static_cast<bool>(in);
}

}  // namespace

bool SaveAtlas(const Atlas& atlas, const std::string& pngPath, const std::string& regionsPath,
               std::string* error) {
  if (atlas.width <= 0 || atlas.height <= 0 ||
      atlas.rgba.size() != static_cast<size_t>(atlas.width) * atlas.height * 4) {
    if (error) *error = "atlas image is empty or malformed, not writing " + pngPath;
    return false;
  }
  if (!WriteRgbaPng(atlas.width, atlas.height, atlas.rgba.data(), pngPath, error)) return false;
  nlohmann::json regions = nlohmann::json::object();
  for (const auto& [name, r] : atlas.regions)
    regions[name] = {
        r.x, r.y, r.w, r.h, r.u0, r.v0, r.u1, r.v1, r.pivotX, r.pivotY, r.pixelsPerUnit, r.border};
  const nlohmann::json doc = {
      {"width", atlas.width}, {"height", atlas.height}, {"regions", regions}};
  std::ofstream out(regionsPath, std::ios::trunc);
  out << doc.dump() << "\n";
  out.close();
  if (!out) {
    if (error) *error = "could not write atlas regions to " + regionsPath;
    return false;
  }
  return true;
}

bool LoadAtlas(const std::string& pngPath, const std::string& regionsPath, Atlas* out,
               std::string* error) {
  auto fail = [&](const std::string& path, const std::string& why) {
    if (error) *error = "atlas '" + path + "': " + why;
    return false;
  };
  std::string png, text;
  if (!ReadAll(pngPath, &png)) return fail(pngPath, "cannot read it");
  if (!ReadAll(regionsPath, &text)) return fail(regionsPath, "cannot read it");
  Atlas a;
  try {
    const nlohmann::json doc = nlohmann::json::parse(text);
    a.width = doc.at("width").get<int>();
    a.height = doc.at("height").get<int>();
    for (const auto& [name, v] : doc.at("regions").items()) {
      if (!v.is_array() || v.size() != 12)
        return fail(regionsPath, "region \"" + name + "\" is not 12 numbers");
      AtlasRegion r;
      r.x = v[0].get<int>();
      r.y = v[1].get<int>();
      r.w = v[2].get<int>();
      r.h = v[3].get<int>();
      r.u0 = v[4].get<float>();
      r.v0 = v[5].get<float>();
      r.u1 = v[6].get<float>();
      r.v1 = v[7].get<float>();
      r.pivotX = v[8].get<float>();
      r.pivotY = v[9].get<float>();
      r.pixelsPerUnit = v[10].get<float>();
      r.border = v[11].get<int>();
      if (r.x < 0 || r.y < 0 || r.w < 0 || r.h < 0 || r.x + r.w > a.width || r.y + r.h > a.height)
        return fail(regionsPath, "region \"" + name + "\" lies outside the image");
      a.regions[name] = r;
    }
  } catch (const nlohmann::json::exception& e) {
    return fail(regionsPath, e.what());
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                      static_cast<int>(png.size()), &w, &h, &channels, 4);
  if (!px) return fail(pngPath, std::string("not a PNG image (") + stbi_failure_reason() + ")");
  if (w != a.width || h != a.height) {
    stbi_image_free(px);
    return fail(pngPath, "image is " + std::to_string(w) + "x" + std::to_string(h) +
                             ", its regions say " + std::to_string(a.width) + "x" +
                             std::to_string(a.height));
  }
  a.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  *out = std::move(a);
  return true;
}

}  // namespace bs
