/*
 * Works out where UI objects lie on screen, in which order they are drawn and which of them the
 * pointer meets. FrameOf recurses up to the root canvas and builds each rectangle from its
 * parent's on the way back; ToScreen turns the result into pixels. UiRaycast walks the draw order
 * in reverse, so hits agree with what is on top.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/slider.h"

namespace bs {

namespace {

// An object's own coordinates: screen = origin + unit * local. `rect` is its rectangle
// in those coordinates, with the pivot at (0, 0).
struct Frame {
  Vec2 origin;
  Vec2 unit{1.f, 1.f};
  Rect rect;
};

bool HasCanvasAbove(const Object& o) {
  for (const Object* p = o.parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

Frame FrameOf(const Object& o, int screenW, int screenH) {
  const Canvas* canvas = o.GetComponent<Canvas>();
  // Only the outermost canvas sets the scale; a nested one is laid out like other objects.
  // Dividing by the scale factor gives reference units: an area of 960 x 540 pixels at 0.5 becomes
  // 1920 x 1080, centred on the origin.
  if (canvas && !HasCanvasAbove(o)) {
    const Rect area = canvas->ScreenArea(screenW, screenH);
    const float sf = canvas->ScaleFactor(screenW, screenH);
    const float w = area.w / sf, h = area.h / sf;
    return {area.Center(), {sf, sf}, {-w * 0.5f, -h * 0.5f, w, h}};
  }
  if (!o.parent())  // not under a canvas: lay out against the bare screen
    return {{0.f, 0.f},
            {1.f, 1.f},
            {0.f, 0.f, static_cast<float>(screenW), static_cast<float>(screenH)}};

  const Frame parent = FrameOf(*o.parent(), screenW, screenH);
  // Without a RectElement an object fills its parent.
  RectElement fill;
  fill.anchorMin = {0.f, 0.f};
  fill.anchorMax = {1.f, 1.f};
  fill.size = {0.f, 0.f};
  const RectElement* re = o.GetComponent<RectElement>();
  const RectElement& e = re ? *re : fill;

  const Rect& p = parent.rect;
  // The pivot also picks the point between the anchors. With a parent from -960 to 960, anchors 0
  // and 1 and pivot 0.25, ref.x is -960 + 1920 * 0.25 = -480; a size.x of -40 then makes the width
  // 1880.
  const Vec2 ref{p.x + p.w * (e.anchorMin.x + (e.anchorMax.x - e.anchorMin.x) * e.pivot.x),
                 p.y + p.h * (e.anchorMin.y + (e.anchorMax.y - e.anchorMin.y) * e.pivot.y)};
  const Vec2 pivotPos{ref.x + o.localPosition.x, ref.y + o.localPosition.y};
  const Vec2 size{(e.anchorMax.x - e.anchorMin.x) * p.w + e.size.x,
                  (e.anchorMax.y - e.anchorMin.y) * p.h + e.size.y};
  Frame f;
  // The position uses the parent's unit and only f.unit takes in localScale, so an object's own
  // scale leaves its pivot in place but reaches its children.
  f.origin = {parent.origin.x + parent.unit.x * pivotPos.x,
              parent.origin.y + parent.unit.y * pivotPos.y};
  f.unit = {parent.unit.x * o.localScale.x, parent.unit.y * o.localScale.y};
  f.rect = {-e.pivot.x * size.x, -e.pivot.y * size.y, size.x, size.y};
  return f;
}

Rect ToScreen(const Frame& f) {
  float x0 = f.origin.x + f.unit.x * f.rect.x;
  float x1 = f.origin.x + f.unit.x * (f.rect.x + f.rect.w);
  float y0 = f.origin.y + f.unit.y * f.rect.y;
  float y1 = f.origin.y + f.unit.y * (f.rect.y + f.rect.h);
  // A negative scale mirrors the edges: origin 100, unit -1 and a span of 0 to 50 give 100 and 50,
  // returned as x 50, width 50.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

void Walk(Object* o, std::vector<Object*>& out) {
  // Returning here drops the whole subtree, not just this object.
  if (!o->activeInHierarchy() || o->destroyed()) return;
  out.push_back(o);
  for (Object* c : o->children()) Walk(c, out);
}

bool TakesPointer(const Object& o) {
  for (const auto& c : o.components()) {
    if (!c->IsLive()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Slider*>(c.get())) return true;
  }
  return false;
}

}  // namespace

float UiPixelScale(const Object& o, int screenW, int screenH) {
  const Canvas* root = RootCanvas(o);
  float s = root ? root->ScaleFactor(screenW, screenH) : 1.f;
  // Stops below the root canvas's object, whose localScale FrameOf ignores too. A mirrored scale
  // counts as positive: 0.5 on the canvas, then 2 and -1.5 below it, give 1.5.
  for (const Object* p = &o; p && (!root || p != &root->object()); p = p->parent())
    s *= std::fabs(p->localScale.y);
  return s;
}

Rect ComputeScreenRect(const Object& object, int screenW, int screenH) {
  return ToScreen(FrameOf(object, screenW, screenH));
}

Rect ComputeScreenRect(const RectElement& element, int screenW, int screenH) {
  return ComputeScreenRect(element.object(), screenW, screenH);
}

std::vector<Object*> UiDrawOrder(const World& world) {
  std::vector<Canvas*> roots;
  for (Object* o : world.objects()) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    Canvas* c = o->GetComponent<Canvas>();
    // Nested canvases are left to Walk, so their sortingOrder has no effect.
    if (c && c->enabled && !HasCanvasAbove(*o)) roots.push_back(c);
  }
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  std::vector<Object*> out;
  for (Canvas* c : roots) Walk(&c->object(), out);
  return out;
}

Object* UiRaycast(const World& world, Vec2 screenPos, int screenW, int screenH) {
  const std::vector<Object*> order = UiDrawOrder(world);
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (TakesPointer(**it) && ComputeScreenRect(**it, screenW, screenH).Contains(screenPos))
      return *it;
  return nullptr;
}

}  // namespace bs
