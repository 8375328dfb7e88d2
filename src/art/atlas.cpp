/*
 * Turns painted canvases into one texture sheet with a table of named regions. AtlasBuilder::Add
 * converts each canvas to straight-alpha bytes and bleeds colour into its transparent pixels. Pack
 * then sorts the stored sprites, tries shelf layouts at several widths, keeps the smallest sheet
 * and copies every sprite in with its padding. Pack is const and works from the stored items, so
 * it can be called again after more sprites are added.
 */
#include "art/atlas.h"

#include <algorithm>
#include <numeric>

#include "art/atlas_pack.h"

namespace bs::art {

namespace {

// Clamps before the cast, since an out-of-range float has no defined byte value, then rounds to
// nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

// Gives fully transparent pixels the average colour of their coloured
// neighbours, a few pixels deep, so filtering never pulls in black.
void BleedColour(std::vector<uint8_t>& rgba, int w, int h) {
  std::vector<uint8_t> known(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < known.size(); ++i) known[i] = rgba[i * 4 + 3] > 0;
  for (int pass = 0; pass < 3; ++pass) {
    // New pixels are marked in a copy, so they become sources only in the next pass. Each pass
    // therefore grows the colour by one ring, three in all, whatever the scan order.
    std::vector<uint8_t> next = known;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t i = static_cast<size_t>(y) * w + x;
        if (known[i]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            size_t j = static_cast<size_t>(ny) * w + nx;
            if (!known[j]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += rgba[j * 4 + c];
            ++n;
          }
        if (n == 0) continue;
        // Only the colour is written; alpha stays 0 and the pixel remains invisible.
        for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = static_cast<uint8_t>(sum[c] / n);
        next[i] = 1;
      }
    known.swap(next);
  }
}

struct Placement {
  int x, y;
};

// Shelf packing into a fixed width; returns the height used, or -1 when a
// sprite is wider than the sheet.
template <class Item>
int Shelve(const std::vector<Item>& items, const std::vector<size_t>& order, int width,
           std::vector<Placement>& out) {
  out.assign(items.size(), {0, 0});
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    int w = items[i].w + 2 * kAtlasPadding, h = items[i].h + 2 * kAtlasPadding;
    if (w > width) return -1;
    // Starts a new shelf below the tallest sprite of this one. At width 256, two sprites 124 wide
    // take 128 each with padding and fit exactly; a third wraps.
    if (x + w > width) {
      y += shelf;
      x = 0;
      shelf = 0;
    }
    out[i] = {x, y};
    x += w;
    shelf = std::max(shelf, h);
  }
  return y + shelf;
}

// Gives 512 for 300, and 1 for 0.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

void AtlasBuilder::Add(const std::string& name, const Canvas& canvas, int border, Edge edge) {
  Item item{name,
            canvas.Width(),
            canvas.Height(),
            border,
            canvas.Ppu(),
            canvas.PivotX(),
            canvas.PivotY(),
            edge,
            std::vector<uint8_t>(static_cast<size_t>(canvas.Width()) * canvas.Height() * 4)};
  const std::vector<float>& px = canvas.Pixels();
  for (size_t i = 0; i < px.size(); i += 4) {
    float a = px[i + 3];
    uint8_t a8 = ToByte(a);
    item.rgba[i + 3] = a8;
    // Canvas colours are premultiplied, so they are divided by alpha below: 0.25 at alpha 0.5 is
    // stored as 0.5. Skipping pixels whose alpha rounds to 0 also avoids dividing by zero.
    if (a8 == 0) continue;
    for (int c = 0; c < 3; ++c) item.rgba[i + c] = ToByte(px[i + c] / a);
  }
  BleedColour(item.rgba, item.w, item.h);
  items_.push_back(std::move(item));
}

Atlas AtlasBuilder::Pack() const {
  std::vector<size_t> order(items_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Tallest first keeps sprites of similar height on one shelf and wastes less space. The name
  // breaks ties, so the layout does not hang on the order of Add calls.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Item &l = items_[a], &r = items_[b];
    if (l.h != r.h) return l.h > r.h;
    if (l.w != r.w) return l.w > r.w;
    return l.name < r.name;
  });

  // The smallest power-of-two sheet that holds everything.
  std::vector<Placement> best, trial;
  int bestW = 0, bestH = 0;
  for (int width = 256; width <= 2048; width *= 2) {
    int used = Shelve(items_, order, width, trial);
    if (used < 0 || used > 2048) continue;
    int height = NextPow2(used);
    // On equal area the sheet with the shorter long side wins: 512 x 512 beats 256 x 1024.
    if (bestW == 0 || width * height < bestW * bestH ||
        (width * height == bestW * bestH && std::max(width, height) < std::max(bestW, bestH))) {
      bestW = width;
      bestH = height;
      best = trial;
    }
  }
  Atlas atlas;
  if (bestW == 0) return atlas;
  atlas.width = bestW;
  atlas.height = bestH;
  atlas.rgba.assign(static_cast<size_t>(bestW) * bestH * 4, 0);

  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    int ox = best[i].x + kAtlasPadding, oy = best[i].y + kAtlasPadding;
    for (int y = -kAtlasPadding; y < it.h + kAtlasPadding; ++y)
      for (int x = -kAtlasPadding; x < it.w + kAtlasPadding; ++x) {
        int sx, sy;
        if (it.edge == Edge::kWrap) {
          // Adding the width keeps the remainder from going negative: for a sprite 8 wide, x = -1
          // reads column 7 and x = 8 reads column 0.
          sx = (x + it.w) % it.w;
          sy = (y + it.h) % it.h;
        } else {
          sx = std::clamp(x, 0, it.w - 1);
          sy = std::clamp(y, 0, it.h - 1);
        }
        const uint8_t* s = &it.rgba[(static_cast<size_t>(sy) * it.w + sx) * 4];
        uint8_t* d = &atlas.rgba[(static_cast<size_t>(oy + y) * bestW + ox + x) * 4];
        std::copy(s, s + 4, d);
      }
    AtlasRegion r;
    r.x = ox;
    r.y = oy;
    r.w = it.w;
    r.h = it.h;
    // The region and its texture coordinates leave out the padding, which only filtering at the
    // edges should reach.
    r.u0 = static_cast<float>(ox) / bestW;
    r.v0 = static_cast<float>(oy) / bestH;
    r.u1 = static_cast<float>(ox + it.w) / bestW;
    r.v1 = static_cast<float>(oy + it.h) / bestH;
    r.pivotX = it.pivotX;
    r.pivotY = it.pivotY;
    r.pixelsPerUnit = it.ppu;
    r.border = it.border;
    // Regions are keyed by name, so a second sprite with the same name replaces the first one's
    // entry.
    atlas.regions[it.name] = r;
  }
  return atlas;
}

}  // namespace bs::art
