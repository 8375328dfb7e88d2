/*
 * Builds the world's part of a frame as quads in framebuffer pixels and runs the stages that lay
 * UI, overlays and a notice over it. Live components are first turned into quads in a scratch
 * list, with one item per sprite, shadow, line or particle effect recording its range and sort
 * keys. The items are then sorted and their ranges copied to the output, so drawing order never
 * depends on component order alone. Debug lines and the black bars follow, which lets the bars
 * hide what spills out of the view.
 */
#include "platform/render/gl/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/debug_line.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"

namespace bs::gl {

namespace {

// The art's directions for the soft shadow under a wall.
constexpr float kShadowGrow = 0.25f;
// World units, down and to the right, added to the wall's position so that it doesn't turn with
// the wall.
constexpr Vec2 kShadowOffset{0.06f, -0.08f};
constexpr float kShadowAlpha = 0.9f;
// Framebuffer pixels, so debug lines keep their thickness at any camera size.
constexpr float kDebugLinePx = 2.f;
// The laser's glow is most of its cross-section: narrower than this, the core would vanish.
constexpr float kMinLinePx = 6.f;

// rfind from position 0 can match only at the start, so the rest of the string isn't searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
// Walls of every look (`wall`, the chapters' `wall1`..) and the rotating bar.
bool CastsShadow(const std::string& sprite) {
  return StartsWith(sprite, "wall") || sprite == "obstacle";
}
// Sprites painted to repeat (`background`, the chapters' `floor1`..): drawn as tiles at their
// own size rather than stretched.
bool Tiles(const std::string& sprite) {
  return sprite == "background" || StartsWith(sprite, "floor");
}

// World units to framebuffer pixels through the camera, letterboxed.
struct View {
  Affine2 toScreen;
  Rect viewport;
  Color background{0.09f, 0.11f, 0.14f, 1.f};
  float halfHeight = 5.625f;  // world units
};

// Without an active camera, an object tagged MainCamera still supplies the centre, with the
// default size and no turn; without either, the view is centred on the origin.
View MakeView(World& world, int w, int h) {
  View v;
  v.viewport = LetterboxViewport(w, h);
  Vec2 center{};
  float halfH = 5.625f, angle = 0.f;
  if (Camera* cam = MainCamera(world)) {
    center = cam->object().Position().XY();
    halfH = cam->HalfHeight();
    angle = cam->object().Rotation().ZDegrees();
    v.background = cam->backgroundColor;
  } else if (Object* tagged = world.FindWithTag("MainCamera")) {
    center = tagged->Position().XY();
  }
  // A zero or negative size would break the division below, so the default takes its place.
  if (halfH <= 0.f) halfH = 5.625f;
  v.halfHeight = halfH;
  const float halfW = halfH * kViewAspect;
  // Pixels per world unit: a 1280 by 720 viewport with a half height of 5.625 gives 1280 / 20 = 64
  // and 720 / 11.25 = 64.
  const Vec2 k{v.viewport.w / (2.f * halfW), v.viewport.h / (2.f * halfH)};
  // Applied right to left: move the camera to the origin, undo its turn, scale to pixels, then
  // move to the viewport's centre. In another order the turn and scale would act about the wrong
  // point.
  v.toScreen = Affine2::Translate(v.viewport.Center()) * Affine2::Scale(k) *
               Affine2::Rotate(-angle) * Affine2::Translate(-center);
  return v;
}

// Local to world, applied right to left: scale, turn, move. The extra offset joins the position,
// so neither scale nor turn affects it.
Affine2 Placement(const Object& o, Vec2 extraOffset = {}) {
  const Vec3 p = o.Position();
  const Vec3 s = o.LossyScale();
  return Affine2::Translate(p.XY() + extraOffset) * Affine2::Rotate(o.Rotation().ZDegrees()) *
         Affine2::Scale({s.x, s.y});
}

}  // namespace

// Keeps references, so the atlas and font must outlive the builder.
FrameBuilder::FrameBuilder(const Atlas& atlas, const Font& font)
    : atlas_(atlas), font_(font) {
  white_ = atlas_.Find("white");
}

// insert reports whether the name is new, so a sprite missing in every frame is logged once, with
// the first owner that asked for it.
const AtlasRegion* FrameBuilder::Region(const std::string& name, const char* what,
                                             const Object* owner) {
  if (const AtlasRegion* r = atlas_.Find(name)) return r;
  if (reportedMissing_.insert(name).second)
    std::fprintf(stderr,
                 "bankshot: no sprite \"%s\" in the atlas (wanted by %s \"%s\"); not drawn\n",
                 name.c_str(), what, owner ? owner->Path().c_str() : "");
  return nullptr;
}

// All four corners sample the middle of the white sprite, so filtering can't pull in its
// neighbours in the atlas.
void FrameBuilder::AddPlainRect(DrawList& out, Rect r, Color c) {
  if (!white_) return;
  const float cu = (white_->u0 + white_->u1) * 0.5f, cv = (white_->v0 + white_->v1) * 0.5f;
  out.AddRect(r, {cu, cv}, {cu, cv}, c);
}

// Each stage appends to the same list, so the order of these calls is the layering.
void FrameBuilder::Build(World& world, SdkHub* sdks, int w, int h, const FrameOptions& options,
                         DrawList& out) {
  out.Clear();
  AddWorld(world, w, h, options.debugLines, out);
  AddUi(world, w, h, out);
  if (sdks) AddOverlays(*sdks, w, h, out);
  if (!options.notice.empty()) AddNotice(options.notice, w, h, out);
}

void FrameBuilder::AddWorld(World& world, int w, int h, bool debugLines, DrawList& out) {
  const View view = MakeView(world, w, h);
  const Rect vp = view.viewport;
  const Rect screen{0.f, 0.f, static_cast<float>(w), static_cast<float>(h)};
  AddPlainRect(out, screen, {0.f, 0.f, 0.f, 1.f});
  AddPlainRect(out, vp, view.background);

  scratch_.Clear();
  items_.clear();
  size_t seq = 0;
  // begin notes where an item's quads start and end fills in how many were added, so the two must
  // be paired with only that item's quads between them.
  auto begin = [&](int order, float z, int layer) {
    items_.push_back({order, z, layer, seq++, scratch_.QuadCount(), 0});
  };
  auto end = [&] { items_.back().quadCount = scratch_.QuadCount() - items_.back().firstQuad; };

  for (Component* c : world.components()) {
    if (!c->IsLive()) continue;
    const Object& o = c->object();
    if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
      if (sr->sprite.empty()) continue;
      const AtlasRegion* region = Region(sr->sprite, "object", &o);
      if (!region) continue;
      const float ppu = region->pixelsPerUnit > 0.f ? region->pixelsPerUnit : 96.f;
      const Vec2 natural{region->w / ppu, region->h / ppu};
      // Both sides must be positive for the size to count; otherwise the sprite takes its natural
      // size, such as 2 units for 192 pixels at 96 per unit.
      const bool sized = sr->size.x > 0.f && sr->size.y > 0.f;
      SpriteShape shape;
      shape.size = sized ? sr->size : natural;
      shape.pivot = {region->pivotX, region->pivotY};
      shape.flipX = sr->flipX;
      shape.flipY = sr->flipY;
      // Tiling takes precedence over a border, and neither applies at natural size.
      if (sized && Tiles(sr->sprite))
        shape.tile = natural;
      else if (sized && region->border > 0)
        shape.border = region->border / ppu;
      const float z = o.Position().z;
      if (CastsShadow(sr->sprite)) {
        if (const AtlasRegion* sh = atlas_.Find("shadow")) {
          const Vec3 scale = o.LossyScale();
          SpriteShape s = shape;
          s.flipX = s.flipY = false;
          // Placement multiplies by the object's scale, so the growth is divided by it first: at
          // scale 2, 0.125 is added here and 0.25 appears in the world. The lower bound avoids
          // dividing by zero.
          s.size.x += kShadowGrow / std::max(std::fabs(scale.x), 1e-3f);
          s.size.y += kShadowGrow / std::max(std::fabs(scale.y), 1e-3f);
          s.border = sh->border / (sh->pixelsPerUnit > 0.f ? sh->pixelsPerUnit : 96.f);
          // The shadow is an item of its own on layer 0, and its alpha follows the sprite's so
          // that the two fade together.
          begin(sr->sortingOrder, z, 0);
          AddSprite(scratch_, *sh, s, view.toScreen * Placement(o, kShadowOffset),
                    {1.f, 1.f, 1.f, kShadowAlpha * sr->color.a});
          end();
        }
      }
      begin(sr->sortingOrder, z, 1);
      AddSprite(scratch_, *region, shape, view.toScreen * Placement(o), sr->color);
      end();
    } else if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
      const AtlasRegion* region = atlas_.Find("laser");
      if (!region) region = white_;
      if (!region || lr->PositionCount() < 2 || lr->width <= 0.f) continue;
      const RegionUv uv = UvOf(*region);
      // At 64 pixels per unit the 6-pixel minimum comes to 0.09375 world units.
      const float pxPerUnit = vp.h / (2.f * view.halfHeight);
      const float minLineWidth = pxPerUnit > 0.f ? kMinLinePx / pxPerUnit : 0.f;
      begin(lr->sortingOrder, o.Position().z, 1);
      for (int i = 0; i + 1 < lr->PositionCount(); ++i) {
        const Vec2 a = lr->WorldPoint(i).XY(), b = lr->WorldPoint(i + 1).XY();
        const Vec2 d = b - a;
        const float len = d.Length();
        // A segment without length has no direction, and the next step divides by len.
        if (len < 1e-6f) continue;
        // Perpendicular to the segment and half the line's width long: for d = (4, 0) and width
        // 0.5, n is (0, 0.25).
        const Vec2 n = Vec2{-d.y, d.x} * (std::max(lr->width, minLineWidth) * 0.5f / len);
        const Vec2 p[4] = {view.toScreen(a - n), view.toScreen(b - n), view.toScreen(b + n),
                           view.toScreen(a + n)};
        const Vec2 t[4] = {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}};
        scratch_.AddQuad(p, t, lr->color);
      }
      end();
    } else if (auto* pe = dynamic_cast<ParticleEffect*>(c)) {
      if (pe->particles().empty() || pe->sprite.empty()) continue;
      const AtlasRegion* region = Region(pe->sprite, "the particles of", &o);
      if (!region) continue;
      // A particle's size is its height; a 64 by 32 region makes it twice as wide.
      const float aspect = region->h > 0 ? static_cast<float>(region->w) / region->h : 1.f;
      const float restAngle = o.Rotation().ZDegrees();
      // All particles of an effect share one item, so they sort as a unit and stay in their own
      // order.
      begin(pe->sortingOrder, o.Position().z, 1);
      for (const Particle& p : pe->particles()) {
        const float size = pe->SizeOf(p);
        if (size <= 0.f) continue;
        // Streaks fly along their velocity; still particles keep the emitter's turn.
        const Vec2 v = p.velocity.XY();
        const float angle = v.SqrLength() > 1e-8f ? FacingAngle(v.x, v.y) : restAngle;
        SpriteShape s;
        s.size = {size * aspect, size};
        s.pivot = {region->pivotX, region->pivotY};
        // Particle positions are used as world points, so the emitter's position and scale aren't
        // applied again.
        AddSprite(scratch_, *region, s,
                  view.toScreen * Affine2::Translate(p.position.XY()) * Affine2::Rotate(angle),
                  pe->ColorOf(p));
      }
      end();
    }
  }

  // Back to front: sorting order; within one order every wall shadow goes under every
  // sprite so neighbouring walls overlap cleanly; then farther (greater z) first, then
  // creation order.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.z != b.z) return a.z > b.z;
    // seq is unique, so no two items tie and std::sort gives the same order every time.
    return a.seq < b.seq;
  });
  for (const Item& it : items_)
    out.Append(scratch_.vertices().data() + it.firstQuad * 4, it.quadCount);

  if (debugLines && white_) {
    for (const DebugLine& l : world.debugLines()) {
      const Vec2 a = view.toScreen(l.from.XY()), b = view.toScreen(l.to.XY());
      const Vec2 d = b - a;
      const float len = d.Length();
      if (len < 1e-3f) continue;
      // Computed after the move to pixels, so the width ignores the camera's scale.
      const Vec2 n = Vec2{-d.y, d.x} * (kDebugLinePx * 0.5f / len);
      const Vec2 p[4] = {a - n, b - n, b + n, a + n};
      const float cu = (white_->u0 + white_->u1) * 0.5f, cv = (white_->v0 + white_->v1) * 0.5f;
      const Vec2 t[4] = {{cu, cv}, {cu, cv}, {cu, cv}, {cu, cv}};
      out.AddQuad(p, t, l.color);
    }
  }

  // The bars cover whatever the view spills outside its 16:9 rectangle.
  const Color black{0.f, 0.f, 0.f, 1.f};
  // A 1280-wide view centred on a 1600-wide screen leaves 160 pixels on each side.
  if (vp.x > 0.f) {
    AddPlainRect(out, {0.f, 0.f, vp.x, screen.h}, black);
    AddPlainRect(out, {vp.x + vp.w, 0.f, screen.w - vp.x - vp.w, screen.h}, black);
  }
  if (vp.y > 0.f) {
    AddPlainRect(out, {0.f, 0.f, screen.w, vp.y}, black);
    AddPlainRect(out, {0.f, vp.y + vp.h, screen.w, screen.h - vp.y - vp.h}, black);
  }
}

}  // namespace bs::gl
