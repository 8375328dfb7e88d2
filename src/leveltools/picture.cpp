/*
 * Draws a level's first frame on the CPU, with no graphics context, and lays the bullet paths of a
 * solution over it. DrawLevel lets the game's frame builder produce its quads, Rasterise paints
 * them on a float canvas, and a separate traced run from RunLevel supplies the paths, so the
 * picture shows the level before the first shot. DrawSheet makes many such pictures in parallel
 * and pastes them into a labelled grid. Canvas rows count from the bottom and Picture rows from
 * the top; ToPicture does the flip, and code that mixes the two must convert.
 */
#include "leveltools/picture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "app/game_art.h"
#include "app/register_game.h"
#include "level/transicion.h"
#include "leveltools/parallel.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/frame_builder.h"
#include "platform/render/gl/text_quads.h"
#include "platform/render/png.h"
#include "platform/render/viewport.h"

namespace lt {
namespace {

void RegisterTypes(bs::Registry& r) {
  bs::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

// The game's art, made once per run of the tool.
struct Art {
  bs::Atlas atlas;
  bs::Font font;
  std::string fontError;
};
// DrawSheet reaches this from several threads at once, so call_once makes one of them build the
// art while the others wait. The result is shared read-only afterwards.
const Art& GameArt() {
  static std::once_flag once;
  static std::unique_ptr<Art> art;
  std::call_once(once, [] {
    art = std::make_unique<Art>();
    const bs::ArtMakers m = bs::GameArtMakers();
    art->atlas = m.atlas();
    // A failed maker may leave the font half filled, so it is replaced by a fresh one and the
    // level is drawn all the same.
    if (!m.font(art->font, &art->fontError)) art->font = bs::Font();
  });
  return *art;
}

// A framebuffer with its origin at the bottom left, as the draw list counts pixels.
struct Canvas {
  int w, h;
  std::vector<float> px;  // rgb
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 3, 0.f) {}
  // Source-over blending on an opaque canvas. Pixels off the canvas are dropped here, which is why
  // Disc does no clipping of its own. Black at alpha 0.25 over white leaves 0.75.
  void Blend(int x, int y, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.f) return;
    float* p = &px[(static_cast<size_t>(y) * w + x) * 3];
    a = std::min(a, 1.f);
    p[0] = r * a + p[0] * (1 - a);
    p[1] = g * a + p[1] * (1 - a);
    p[2] = b * a + p[2] * (1 - a);
  }
};

float Smoothstep(float e0, float e1, float x) {
  // The lower bound on the width avoids a division by zero when both edges coincide; the ramp then
  // becomes a hard step.
  const float t = std::clamp((x - e0) / std::max(e1 - e0, 1e-6f), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

// Bilinear, clamped to the edge, as the renderer's textures sample.
void SampleAtlas(const bs::Atlas& a, float u, float v, float out[4]) {
  // Without an atlas each sample is opaque white, so sprites show as plain boxes in their tint.
  if (a.width == 0) {
    out[0] = out[1] = out[2] = out[3] = 1.f;
    return;
  }
  // Texel centres sit at half positions. In a 4-wide atlas u = 0.5 gives x = 1.5, an even mix of
  // texels 1 and 2.
  const float x = u * a.width - 0.5f, y = v * a.height - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  for (int c = 0; c < 4; ++c) out[c] = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int xi = std::clamp(x0 + dx, 0, a.width - 1), yi = std::clamp(y0 + dy, 0, a.height - 1);
      const float wgt = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
      const uint8_t* p = &a.rgba[(static_cast<size_t>(yi) * a.width + xi) * 4];
      for (int c = 0; c < 4; ++c) out[c] += wgt * p[c] / 255.f;
    }
}

// The same sampling for the font's single channel. Without glyph data it returns 0, the far
// outside of a glyph.
float SampleGlyphs(const bs::Font& f, float u, float v) {
  if (f.atlasWidth == 0 || f.sdf.empty()) return 0.f;
  const float x = u * f.atlasWidth - 0.5f, y = v * f.atlasHeight - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  float s = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int xi = std::clamp(x0 + dx, 0, f.atlasWidth - 1), yi = std::clamp(y0 + dy, 0, f.atlasHeight - 1);
      s += (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * f.sdf[static_cast<size_t>(yi) * f.atlasWidth + xi] / 255.f;
    }
  return s;
}

// The renderer's two shaders, on the CPU: sprites multiply the atlas by their tint, glyphs
// turn the distance field into coverage.
void Rasterise(const bs::gl::DrawList& list, const Art& art, Canvas& c) {
  const auto& v = list.vertices();
  // Four vertices make a quad. Testing q + 3 rather than subtracting from the size also holds for
  // an empty list, where an unsigned subtraction would wrap.
  for (size_t q = 0; q + 3 < v.size(); q += 4) {
    const bs::gl::Vertex* quad = &v[q];
    // Both triangles share the edge from corner 0 to corner 2. In the second, w2 is the weight of
    // corner 3, which is zero exactly on that edge.
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int ti = 0; ti < 2; ++ti) {
      const int* t = tris[ti];
      const bs::gl::Vertex &a = quad[t[0]], &b = quad[t[1]], &d = quad[t[2]];
      // Twice the signed area. Its sign cancels in the weights below, so either winding is filled;
      // a flat triangle is skipped because the weights divide by this.
      const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
      if (std::fabs(area) < 1e-9f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, d.x}))));
      const int x1 = std::min(c.w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, d.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, d.y}))));
      const int y1 = std::min(c.h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, d.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          // Weights of the three corners at the pixel's centre, adding up to 1. For a=(0,0),
          // b=(4,0), d=(0,4) the area is 16, and pixel (0,0), centred at (0.5,0.5), gets w1 = w2 =
          // 0.125 and w0 = 0.75. A negative weight means the centre lies outside.
          const float w1 = ((px - a.x) * (d.y - a.y) - (py - a.y) * (d.x - a.x)) / area;
          const float w2 = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / area;
          const float w0 = 1 - w1 - w2;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          // The diagonal belongs to the first triangle, so no pixel of a quad blends twice.
          if (ti == 1 && w2 == 0) continue;
          const float u = w0 * a.u + w1 * b.u + w2 * d.u;
          const float vv = w0 * a.v + w1 * b.v + w2 * d.v;
          float col[4] = {(w0 * a.r + w1 * b.r + w2 * d.r) / 255.f, (w0 * a.g + w1 * b.g + w2 * d.g) / 255.f,
                          (w0 * a.b + w1 * b.b + w2 * d.b) / 255.f, (w0 * a.a + w1 * b.a + w2 * d.a) / 255.f};
          // Corner 0 begins both triangles, so its text flag and smoothing width hold for the
          // whole quad.
          if (a.text > 0.5f) {
            const float dist = SampleGlyphs(art.font, u, vv);
            col[3] *= Smoothstep(0.5f - a.smooth, 0.5f + a.smooth, dist);
          } else {
            float s[4];
            SampleAtlas(art.atlas, u, vv, s);
            for (int k = 0; k < 4; ++k) col[k] *= s[k];
          }
          c.Blend(x, y, col[0], col[1], col[2], col[3]);
        }
    }
  }
}

// Marks over the picture, in framebuffer pixels.
void Disc(Canvas& c, bs::Vec2 p, float r, const float rgb[3], float alpha = 1.f) {
  // Coverage falls from 1 to 0 across one pixel around the radius: for r = 3 it is full at
  // distance 2.5, half at 3 and gone at 3.5.
  for (int y = static_cast<int>(p.y - r - 1); y <= static_cast<int>(p.y + r + 1); ++y)
    for (int x = static_cast<int>(p.x - r - 1); x <= static_cast<int>(p.x + r + 1); ++x) {
      const float d = std::hypot(x + 0.5f - p.x, y + 0.5f - p.y);
      c.Blend(x, y, rgb[0], rgb[1], rgb[2], alpha * std::clamp(r + 0.5f - d, 0.f, 1.f));
    }
}

void Line(Canvas& c, bs::Vec2 a, bs::Vec2 b, float width, const float rgb[3], float alpha = 1.f) {
  const int x0 = static_cast<int>(std::min(a.x, b.x) - width - 1), x1 = static_cast<int>(std::max(a.x, b.x) + width + 1);
  const int y0 = static_cast<int>(std::min(a.y, b.y) - width - 1), y1 = static_cast<int>(std::max(a.y, b.y) + width + 1);
  const float dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  for (int y = std::max(0, y0); y <= std::min(c.h - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(c.w - 1, x1); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // The nearest point of the segment to this pixel. Clamping t rounds the ends, and a segment
      // of no length becomes a dot instead of dividing by zero.
      const float t = l2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / l2, 0.f, 1.f) : 0.f;
      const float d = std::hypot(a.x + dx * t - px, a.y + dy * t - py);
      c.Blend(x, y, rgb[0], rgb[1], rgb[2], alpha * std::clamp(width / 2 + 0.5f - d, 0.f, 1.f));
    }
}

Picture ToPicture(const Canvas& c) {
  Picture p;
  p.width = c.w;
  p.height = c.h;
  p.rgba.resize(static_cast<size_t>(c.w) * c.h * 4);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      // Flips the rows: in a picture 270 high, row 0 comes from canvas row 269.
      const float* s = &c.px[(static_cast<size_t>(c.h - 1 - y) * c.w + x) * 3];
      uint8_t* d = &p.rgba[(static_cast<size_t>(y) * c.w + x) * 4];
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(std::lround(std::clamp(s[k], 0.f, 1.f) * 255));
      d[3] = 255;
    }
  return p;
}

// DrawLevel picks from these by shot number modulo 6, so that number has to change along with the
// table.
const float kShotColours[][3] = {{1.f, 0.85f, 0.1f}, {0.2f, 0.9f, 1.f}, {1.f, 0.35f, 0.9f},
                                 {0.5f, 1.f, 0.3f},  {1.f, 0.55f, 0.2f}, {0.7f, 0.6f, 1.f}};
const float kEnemyBullet[3] = {1.f, 0.25f, 0.2f};
const float kWhite[3] = {1.f, 1.f, 1.f};
const float kDark[3] = {0.05f, 0.05f, 0.08f};
const float kKill[3] = {1.f, 0.15f, 0.15f};

}  // namespace

// World to picture pixels, with y counted from the top, unlike the px helper in DrawLevel. At
// height 270, origin 135 and scale 24, a point 1 unit above the centre lands at 135 - 24 = 111.
bs::Vec2 PictureResult::toPixel(bs::Vec2 w) const {
  const float x = origin.x + (w.x - centre.x) * scale.x;
  const float y = origin.y + (w.y - centre.y) * scale.y;
  return {x, static_cast<float>(picture.height) - y};
}

// On failure, error is set and the function returns before the canvas becomes a picture, even if
// only the solution's run failed.
PictureResult DrawLevel(const std::string& contentDir, const LevelRef& level,
                        const Solution* solution, int width, int height) {
  PictureResult out;
  const Art& art = GameArt();
  bs::HeadlessOptions o;
  o.contentDir = contentDir;
  o.network = "local";
  o.sdkThreads = false;  // a thread per host would cost the runs beside it
  bs::HeadlessHost host(o, RegisterTypes);
  std::string err;
  if (!host.LoadContent(&err) || !host.LoadScene(level.sceneArg, &err)) {
    out.error = err;
    return out;
  }
  host.RunFrame();
  bs::World& w = host.world();
  // The fade that opens a level would cover it at its first frame.
  for (Transicion* t : w.FindAllOfType<Transicion>()) t->object().SetActive(false);
  bs::gl::FrameBuilder builder(art.atlas, art.font);
  bs::gl::DrawList list;
  builder.Build(w, nullptr, width, height, {}, list);
  Canvas canvas(width, height);
  Rasterise(list, art, canvas);

  // The same view as the frame builder's: the camera's height, letterboxed at 16:9.
  const bs::Rect vp = bs::LetterboxViewport(width, height);
  float halfH = 5.625f;
  bs::Vec2 centre{};
  for (bs::Camera* cam : w.FindAllOfType<bs::Camera>())
    if (cam->object().tag == "MainCamera") {
      // A camera with no positive height keeps the 5.625 default, which also avoids dividing by
      // zero in the scale.
      halfH = cam->HalfHeight() > 0 ? cam->HalfHeight() : halfH;
      centre = cam->object().Position().XY();
      break;
    }
  out.centre = centre;
  // Pixels per world unit. In a viewport 270 high with the default half height, that is 270 /
  // 11.25 = 24.
  out.scale = {vp.w / (2 * halfH * bs::kViewAspect), vp.h / (2 * halfH)};
  out.origin = vp.Center();
  auto px = [&](bs::Vec2 p) {
    return bs::Vec2{out.origin.x + (p.x - centre.x) * out.scale.x, out.origin.y + (p.y - centre.y) * out.scale.y};
  };

  if (solution) {
    RunSpec spec;
    // Seed, time step and time limit stay at RunSpec's defaults, so the paths shown are those of
    // such a run.
    spec.events = solution->events;
    spec.trace = true;
    RunResult r = RunLevel(contentDir, level, spec);
    if (!r.error.empty()) {
      out.error = r.error;
      return out;
    }
    out.paths = r.paths;
    // Marks scale with the picture: 2 pixels wide at height 270, 4 at 1080.
    const float line = std::max(2.f, height / 270.f);
    for (const BulletPath& b : out.paths) {
      const float* col = b.shot >= 0 ? kShotColours[b.shot % 6] : kEnemyBullet;
      for (size_t i = 0; i + 1 < b.points.size(); ++i) {
        // A wider dark stroke goes under each coloured one, so the path stands out on a bright
        // background.
        Line(canvas, px(b.points[i]), px(b.points[i + 1]), line + 2, kDark, 0.6f);
        Line(canvas, px(b.points[i]), px(b.points[i + 1]), line, col);
      }
      if (!b.points.empty()) Disc(canvas, px(b.points.front()), line * 1.6f, col);
      // Painted after the segments so the rings cover the joints. Each disc is smaller than the
      // one before, which leaves a dark rim, a white ring and a coloured core.
      for (bs::Vec2 q : b.bounces) {
        Disc(canvas, px(q), line * 2.4f, kDark, 0.8f);
        Disc(canvas, px(q), line * 1.7f, kWhite);
        Disc(canvas, px(q), line * 1.0f, col);
      }
      for (bs::Vec2 k : b.kills) {
        const bs::Vec2 c = px(k);
        const float s = line * 4;
        Line(canvas, {c.x - s, c.y - s}, {c.x + s, c.y + s}, line * 1.5f, kKill);
        Line(canvas, {c.x - s, c.y + s}, {c.x + s, c.y - s}, line * 1.5f, kKill);
      }
    }
  }
  out.picture = ToPicture(canvas);
  return out;
}

Picture DrawSheet(const std::string& contentDir, const std::vector<LevelRef>& levels, int jobs,
                  std::string* error) {
  const int cellW = 480, cellH = 270, label = 40, gap = 8;
  const int n = static_cast<int>(levels.size());
  // A grid as near square as the count allows: 10 levels give 4 columns and 3 rows. The lower
  // bound of 1 keeps an empty list from dividing by zero below.
  const int cols = std::max(1, std::min(n, static_cast<int>(std::ceil(std::sqrt(n * 1.0)))));
  const int rows = (n + cols - 1) / cols;
  const int W = cols * (cellW + gap) + gap, H = rows * (cellH + label + gap) + gap;
  std::vector<PictureResult> cells(levels.size());
  // Each call writes its own cell only, so no lock is needed. A level whose solution does not load
  // is drawn without paths, and that message is dropped.
  ParallelFor(levels.size(), jobs, [&](size_t i) {
    Solution sol;
    std::string err;
    const bool has = LoadSolution(SolutionPath(contentDir, levels[i]), &sol, &err);
    cells[i] = DrawLevel(contentDir, levels[i], has ? &sol : nullptr, cellW, cellH);
  });
  Canvas sheet(W, H);
  for (float& v : sheet.px) v = 0.12f;
  const Art& art = GameArt();
  bs::gl::DrawList labels;
  for (int i = 0; i < n; ++i) {
    // Keeps the first failure only, and only if the caller's string was empty to begin with. The
    // remaining cells are still placed.
    if (!cells[i].error.empty() && error && error->empty())
      *error = levels[i].label + ": " + cells[i].error;
    // With 4 columns, cell 5 sits in column 1, row 1: cx = 8 + 488 = 496 and top = 8 + 318 = 326.
    const int cx = gap + (i % cols) * (cellW + gap);
    const int top = gap + (i / cols) * (cellH + label + gap);  // from the top
    const Picture& p = cells[i].picture;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* s = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
        // The picture's rows run down and the sheet's run up, so the row is turned over here;
        // ToPicture turns the whole sheet back at the end.
        const int sy = H - 1 - (top + label + y);
        float* d = &sheet.px[(static_cast<size_t>(sy) * W + cx + x) * 3];
        for (int k = 0; k < 3; ++k) d[k] = s[k] / 255.f;
      }
    const std::string name = levels[i].buildIndex >= 0 ? std::to_string(levels[i].buildIndex) + "  " + levels[i].label
                                                        : levels[i].label;
    bs::gl::TextStyle style;
    style.size = 28;
    style.color = {1, 1, 1, 1};
    style.wrap = false;
    // The rectangle is given by its lower edge in the sheet's upward coordinates, hence H - top -
    // label: the strip just above the cell's picture.
    bs::gl::AddText(labels, art.font, name,
                    {static_cast<float>(cx), static_cast<float>(H - top - label), static_cast<float>(cellW),
                     static_cast<float>(label)},
                    style);
  }
  Rasterise(labels, art, sheet);
  return ToPicture(sheet);
}

// Expects four bytes per pixel for the full width and height, as ToPicture lays them out.
bool SavePicture(const Picture& p, const std::string& path, std::string* error) {
  return bs::WriteRgbaPng(p.width, p.height, p.rgba.data(), path, error);
}

}  // namespace lt
