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

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/render/atlas_file.h"
#include "platform/render/png.h"

namespace bs {

namespace {

// Opens at the end so that the position gives the file size, then rewinds and reads in one go. An
// empty file counts as success and gives an empty string.
bool ReadAll(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // tellg gives -1 on failure; clamping to 0 keeps that from becoming a huge size_t.
  bytes->assign(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  // A read that comes up short sets the stream's fail bit, so a partly read file gives false.
  return static_cast<bool>(in);
}

// Declared ahead because SaveAtlas below calls it before its definition. The default argument
// lives here and may not be repeated there.
bool WriteRegions(const Atlas& atlas, const std::string& regionsPath, std::string* error,
                  const std::string& pixelsHash = "");

// Eight bytes at a time, so checking 4 MB of pixels costs about a millisecond at start; the
// same on every compiler, as the page's file is made by one build and read by another.
std::string PixelsHash(const std::vector<uint8_t>& px) {
  uint64_t h = 0xcbf29ce484222325ull;
  size_t i = 0;
  for (; i + 8 <= px.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, px.data() + i, 8);
    h = (h ^ word) * 0x100000001b3ull;
    // A multiplication carries changes only towards higher bits. Folding the high bits back down
    // lets them affect the low ones in the next round.
    h ^= h >> 29;
  }
  // Takes the bytes left after the last full word. RGBA data comes in fours, so an odd pixel count
  // leaves 4: 5 pixels are 20 bytes, two words and 4 single bytes.
  for (; i < px.size(); ++i) h = (h ^ px[i]) * 0x100000001b3ull;
  // Sixteen hex digits and the terminator. The zero padding keeps the width fixed, so hashes can
  // be compared as text.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace

// Writes the image first and the regions second, so a failure in the second step leaves the new
// PNG beside the old regions file or none. No pixel hash is stored on this path.
bool SaveAtlas(const Atlas& atlas, const std::string& pngPath, const std::string& regionsPath,
               std::string* error) {
  // The signs are tested before the cast, as a negative width would turn into a huge size_t. The
  // cast also makes the product run in size_t: 512 by 256 must have 524288 bytes.
  if (atlas.width <= 0 || atlas.height <= 0 ||
      atlas.rgba.size() != static_cast<size_t>(atlas.width) * atlas.height * 4) {
    if (error) *error = "atlas image is empty or malformed, not writing " + pngPath;
    return false;
  }
  if (!WriteRgbaPng(atlas.width, atlas.height, atlas.rgba.data(), pngPath, error)) return false;
  return WriteRegions(atlas, regionsPath, error);
}

namespace {

bool WriteRegions(const Atlas& atlas, const std::string& regionsPath, std::string* error,
                  const std::string& pixelsHash) {
  nlohmann::json regions = nlohmann::json::object();
  // Each region is stored as a bare array, so position alone gives a number its meaning. This
  // order and the count of 12 must match what ReadRegions takes apart.
  for (const auto& [name, r] : atlas.regions)
    regions[name] = {
        r.x, r.y, r.w, r.h, r.u0, r.v0, r.u1, r.v1, r.pivotX, r.pivotY, r.pixelsPerUnit, r.border};
  nlohmann::json doc = {{"width", atlas.width}, {"height", atlas.height}, {"regions", regions}};
  // A file of the right length with damaged bytes in it would otherwise draw as garbage.
  if (!pixelsHash.empty()) doc["pixelsHash"] = pixelsHash;
  std::ofstream out(regionsPath, std::ios::trunc);
  out << doc.dump() << "\n";
  // Closing flushes the buffered text, so a write error that shows up only then is still seen by
  // the test below.
  out.close();
  if (!out) {
    if (error) *error = "could not write atlas regions to " + regionsPath;
    return false;
  }
  return true;
}

// The regions file into `a` (its size and regions); false with the file and the fault.
bool ReadRegions(const std::string& regionsPath, Atlas* a, std::string* error,
                 std::string* pixelsHash = nullptr) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "atlas '" + regionsPath + "': " + why;
    return false;
  };
  std::string text;
  if (!ReadAll(regionsPath, &text)) return fail("cannot read it");
  // A syntax error, a missing key or a value of the wrong type throws from the JSON library, and
  // the catch below turns it into an ordinary failure. By then *a may be partly filled, which is
  // why the callers pass a local Atlas.
  try {
    const nlohmann::json doc = nlohmann::json::parse(text);
    // The hash is optional: without it *pixelsHash is left alone, and LoadAtlasPixels then skips
    // its check.
    if (pixelsHash && doc.contains("pixelsHash"))
      *pixelsHash = doc.at("pixelsHash").get<std::string>();
    a->width = doc.at("width").get<int>();
    a->height = doc.at("height").get<int>();
    // The upper limit also bounds later sizes: 16384 x 16384 x 4 is 1073741824 bytes, which still
    // fits the int that the zlib call takes.
    if (a->width <= 0 || a->height <= 0 || a->width > 16384 || a->height > 16384)
      return fail("size " + std::to_string(a->width) + "x" + std::to_string(a->height) +
                  " is not an image's");
    for (const auto& [name, v] : doc.at("regions").items()) {
      if (!v.is_array() || v.size() != 12)
        return fail("region \"" + name + "\" is not 12 numbers");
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
      if (r.x < 0 || r.y < 0 || r.w < 0 || r.h < 0 || r.x + r.w > a->width || r.y + r.h > a->height)
        return fail("region \"" + name + "\" lies outside the image");
      a->regions[name] = r;
    }
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
  return true;
}

}  // namespace

// Builds a local Atlas and moves it out once both files have been read and agree. The regions are
// read before the image is decoded, so that failure has no decoded pixels to free.
bool LoadAtlas(const std::string& pngPath, const std::string& regionsPath, Atlas* out,
               std::string* error) {
  auto fail = [&](const std::string& path, const std::string& why) {
    if (error) *error = "atlas '" + path + "': " + why;
    return false;
  };
  std::string png;
  if (!ReadAll(pngPath, &png)) return fail(pngPath, "cannot read it");
  Atlas a;
  if (!ReadRegions(regionsPath, &a, error)) return false;
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA output whatever the PNG holds; channels receives the file's own
  // count and is not used further.
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                      static_cast<int>(png.size()), &w, &h, &channels, 4);
  if (!px) return fail(pngPath, std::string("not a PNG image (") + stbi_failure_reason() + ")");
  // Region coordinates refer to the size in the JSON, so an image of another size would put
  // sprites in the wrong place. The decoded buffer belongs to this function and must be freed on
  // this path too.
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

// Writes the pixels uncompressed. The hash covers those same bytes, so it still holds if the file
// is later replaced by a zlib stream of them.
bool SaveAtlasPixels(const Atlas& atlas, const std::string& pixelsPath,
                     const std::string& regionsPath, std::string* error) {
  if (atlas.width <= 0 || atlas.height <= 0 ||
      atlas.rgba.size() != static_cast<size_t>(atlas.width) * atlas.height * 4) {
    if (error) *error = "atlas image is empty or malformed, not writing " + pixelsPath;
    return false;
  }
  std::ofstream px(pixelsPath, std::ios::binary | std::ios::trunc);
  px.write(reinterpret_cast<const char*>(atlas.rgba.data()),
           static_cast<std::streamsize>(atlas.rgba.size()));
  px.close();
  if (!px) {
    if (error) *error = "could not write atlas pixels to " + pixelsPath;
    return false;
  }
  return WriteRegions(atlas, regionsPath, error, PixelsHash(atlas.rgba));
}

bool LoadAtlasPixels(const std::string& pixelsPath, const std::string& regionsPath, Atlas* out,
                     std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "atlas '" + pixelsPath + "': " + why;
    return false;
  };
  std::ifstream in(pixelsPath, std::ios::binary | std::ios::ate);
  if (!in) return fail("cannot read it");
  const size_t size = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
  in.seekg(0);
  Atlas a;
  std::string hash;
  // Must come before the size test, because the expected byte count follows from the width and
  // height read here.
  if (!ReadRegions(regionsPath, &a, error, &hash)) return false;
  const size_t want = static_cast<size_t>(a.width) * a.height * 4;
  // The length alone picks the format. A 2 x 2 atlas needs 16 bytes: a file of 16 is taken as bare
  // pixels, one of another length as a zlib stream.
  if (size == want) {
    // Straight into the atlas: in the page every copy of the pixels is memory the game's
    // heap grows by for good.
    a.rgba.resize(want);
    in.read(reinterpret_cast<char*>(a.rgba.data()), static_cast<std::streamsize>(want));
    if (!in) return fail("cannot read it");
  } else {
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (!in) return fail("cannot read it");
    int got = 0;
    // The wanted size is just the first guess for the output buffer, which the decoder can grow.
    // The real length comes back in got and has to be compared.
    char* raw = stbi_zlib_decode_malloc_guesssize(bytes.data(), static_cast<int>(bytes.size()),
                                                  static_cast<int>(want), &got);
    if (!raw) return fail("neither the image's pixels nor a zlib stream of them");
    if (static_cast<size_t>(got) != want) {
      stbi_image_free(raw);
      return fail("holds " + std::to_string(got) + " bytes of pixels, its regions say " +
                  std::to_string(a.width) + "x" + std::to_string(a.height));
    }
    a.rgba.assign(raw, raw + want);
    stbi_image_free(raw);
  }
  // Runs on the unpacked pixels, so both formats get the same check. A regions file without a
  // hash, such as SaveAtlas writes, passes unchecked.
  if (!hash.empty() && PixelsHash(a.rgba) != hash)
    return fail("pixels are damaged (they do not match the check in " + regionsPath + ")");
  *out = std::move(a);
  return true;
}

}  // namespace bs
