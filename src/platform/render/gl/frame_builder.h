#pragma once
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/atlas.h"
#include "platform/render/font.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/sprite_quads.h"
#include "platform/render/gl/text_quads.h"

namespace bs {
class Object;
class World;
class SdkHub;
class Image;
class Button;
}  // namespace bs

namespace bs::gl {

struct FrameOptions {
  bool debugLines = false;
  // A line for the player above everything else ("Progress could not be saved: ..."); empty
  // for none.
  std::string notice;
};

// Turns the state of a world into the quads of one frame, back to front: the camera's view
// letterboxed at 16:9 (sprites by sorting order, walls with their shadows, lines, particles,
// debug lines), the bars, the UI canvases, then the SDK overlays above everything.
class FrameBuilder {
 public:
  FrameBuilder(const Atlas& atlas, const Font& font);

  void Build(World& world, SdkHub* sdks, int screenW, int screenH, const FrameOptions& options,
             DrawList& out);

  void AddWorld(World& world, int screenW, int screenH, bool debugLines, DrawList& out);
  void AddUi(World& world, int screenW, int screenH, DrawList& out);
  void AddOverlays(SdkHub& sdks, int screenW, int screenH, DrawList& out);
  void AddNotice(const std::string& text, int screenW, int screenH, DrawList& out);

  // Null, with one message on stderr per name, when the atlas has no such sprite.
  const AtlasRegion* Region(const std::string& name, const char* what = "",
                                 const Object* owner = nullptr);
  const Atlas& atlas() const { return atlas_; }
  const Font& font() const { return font_; }

 private:
  struct Item {
    int order;
    float z;
    int layer;  // shadows under everything else of their order
    size_t seq;
    size_t firstQuad, quadCount;
  };
  void AddPlainRect(DrawList& out, Rect r, Color c);
  void AddImage(DrawList& out, const Image& image, const Button* button, int screenW, int screenH);
  void AddButtonBox(DrawList& out, Rect r, const std::string& sprite, Color tint,
                    const std::string& label, Color labelColor, float textSize);

  const Atlas& atlas_;
  const Font& font_;
  const AtlasRegion* white_ = nullptr;
  std::set<std::string> reportedMissing_;
  // Scratch, kept between frames so a frame allocates nothing once warm.
  DrawList scratch_;
  std::vector<Item> items_;
  std::unordered_map<const Image*, const Button*> buttonOf_;
};

}  // namespace bs::gl
