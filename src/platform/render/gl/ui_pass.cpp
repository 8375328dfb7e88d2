// The UI canvases and the SDK overlays, drawn over the world.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/world.h"
#include "platform/render/gl/frame_builder.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"

namespace bs::gl {

namespace {

// Multiplies alpha too: two halves give 0.25, and white leaves the other colour as it was.
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float UiScale(const Object& o, int w, int h) { return UiPixelScale(o, w, h); }

// Overlay rectangles come as fractions of the screen: a width of 0.5 on 1920 pixels is 960.
Rect FromFraction(const OverlayRect& r, int w, int h) {
  return {r.x * w, r.y * h, r.w * w, r.h * h};
}

// dx and dy come off both sides, so the centre stays put. Keep them under half the size, or the
// result turns negative.
Rect Inset(Rect r, float dx, float dy) { return {r.x + dx, r.y + dy, r.w - 2 * dx, r.h - 2 * dy}; }

}  // namespace

// A button, when given, supplies the sprite for its present state and a tint multiplied into the
// image's own colour. An empty sprite name draws a plain rectangle, while a name with no region
// draws nothing.
void FrameBuilder::AddImage(DrawList& out, const Image& image, const Button* button, int w, int h) {
  const Object& o = image.object();
  Rect r = ComputeScreenRect(o, w, h);
  // Also keeps the aspect test below from dividing by a zero height.
  if (r.w <= 0.f || r.h <= 0.f) return;
  Color color = image.color;
  const std::string* sprite = &image.sprite;
  if (button) {
    color = Mul(color, button->StateTint());
    sprite = &button->StateSprite(image.sprite);
  }
  // Tested after the button's choice, since the sprite for its state may differ from the image's
  // own.
  if (sprite->empty()) {
    AddPlainRect(out, r, color);
    return;
  }
  const AtlasRegion* region = Region(*sprite, "image", &o);
  if (!region) return;
  if (image.preserveAspect && region->w > 0 && region->h > 0) {
    const float aspect = static_cast<float>(region->w) / region->h;
    // The centre is taken before the resize, so the fitted sprite stays in the middle. A square
    // sprite in a 200 by 100 rectangle becomes 100 by 100, moved 50 to the right.
    const Vec2 c = r.Center();
    if (r.w / r.h > aspect)
      r.w = r.h * aspect;
    else
      r.h = r.w / aspect;
    r.x = c.x - r.w * 0.5f;
    r.y = c.y - r.h * 0.5f;
  }
  SpriteShape shape;
  shape.size = {r.w, r.h};
  // The translation below is the rectangle's bottom-left corner, so the pivot must be there and
  // not at the default centre.
  shape.pivot = {0.f, 0.f};
  // A 9-slice's corners are as many reference units as the sprite has pixels.
  if (region->border > 0) shape.border = region->border * UiScale(o, w, h);
  AddSprite(out, *region, shape, Affine2::Translate({r.x, r.y}), color);
}

void FrameBuilder::AddUi(World& world, int w, int h, DrawList& out) {
  // Rebuilt on each call because the keys are raw pointers to images, and entries from an earlier
  // call could outlive them. Disabled buttons are left out, so their images draw with their own
  // sprite and colour.
  buttonOf_.clear();
  for (Button* b : world.FindAllOfType<Button>())
    if (b->enabled)
      if (const Image* g = b->Graphic()) buttonOf_.emplace(g, b);

  // Quads are appended in this order, and within an object in component order, so whatever comes
  // later is painted on top.
  for (Object* o : UiDrawOrder(world)) {
    for (const auto& comp : o->components()) {
      if (!comp->IsLive()) continue;
      if (auto* image = dynamic_cast<const Image*>(comp.get())) {
        auto it = buttonOf_.find(image);
        AddImage(out, *image, it == buttonOf_.end() ? nullptr : it->second, w, h);
      } else if (auto* text = dynamic_cast<const Text*>(comp.get())) {
        if (text->text.empty()) continue;
        const Rect r = ComputeScreenRect(*o, w, h);
        TextStyle style;
        // Font sizes are in the canvas's reference units; the same scale sizes 9-slice corners, so
        // text and frames grow together.
        style.size = text->fontSize * UiScale(*o, w, h);
        style.color = text->color;
        style.alignment = text->alignment;
        AddText(out, font_, text->text, r, style);
      }
    }
  }
}

// Shared by the adverts and the consent form. A missing sprite falls back to a plain rectangle in
// the same tint, so the button can still be seen.
void FrameBuilder::AddButtonBox(DrawList& out, Rect r, const std::string& sprite, Color tint,
                                const std::string& label, Color labelColor, float textSize) {
  if (const AtlasRegion* region = atlas_.Find(sprite)) {
    SpriteShape shape;
    shape.size = {r.w, r.h};
    shape.pivot = {0.f, 0.f};
    // Corners follow the text size, with 40 as full scale: a border of 20 at text size 20 draws as
    // 10. The cap at half the shorter side keeps opposite corners from overlapping.
    shape.border = std::min(region->border * textSize / 40.f, std::min(r.w, r.h) * 0.5f);
    AddSprite(out, *region, shape, Affine2::Translate({r.x, r.y}), tint);
  } else {
    AddPlainRect(out, r, tint);
  }
  if (!label.empty()) {
    // A label longer than its button shrinks to fit rather than spilling over the edge.
    const float room = r.w * 0.86f;
    const float width = font_.MeasureWidth(label, textSize);
    TextStyle style;
    // Width grows in proportion to size, so one division is enough: in a button 100 wide the room
    // is 86, and a label measuring 172 at size 40 is drawn at 20.
    style.size = width > room && width > 0.f ? textSize * room / width : textSize;
    style.color = labelColor;
    // Keeps the fitted label on one line; rounding in the width cannot break it at a space.
    style.wrap = false;
    AddText(out, font_, label, r, style);
  }
}

// Draws the advert first and the consent form second, so the form lies on top when both are
// visible. Each is laid out from fractions of the screen or of its own panel.
void FrameBuilder::AddOverlays(SdkHub& sdks, int w, int h, DrawList& out) {
  const Rect screen{0.f, 0.f, static_cast<float>(w), static_cast<float>(h)};
  // Text sizes follow the screen's height, as the game's own UI does.
  const float unit = h / 1080.f;
  const Color white{1.f, 1.f, 1.f, 1.f};

  const AdvertOverlay ad = sdks.adverts().Overlay();
  if (ad.visible) {
    const AdCreative& c = ad.creative;
    const Rect area = FromFraction(ad.creativeRect, w, h);
    // Opaque over the whole screen, so nothing of the game shows around a creative that does not
    // fill it.
    AddPlainRect(out, screen, {0.f, 0.f, 0.f, 1.f});
    AddPlainRect(out, area, c.background);
    // An accent band across the top, the sprite large in the middle, then the words.
    AddPlainRect(out, {area.x, area.y + area.h * 0.93f, area.w, area.h * 0.07f}, c.accent);
    if (!c.sprite.empty())
      if (const AtlasRegion* region = atlas_.Find(c.sprite)) {
        const float side = area.h * 0.3f;
        const float aspect = region->h > 0 ? static_cast<float>(region->w) / region->h : 1.f;
        // The longer side gets the full length and the other follows the aspect: at 2:1 the sprite
        // is side by side / 2. Tall sprites are bounded the same way.
        const float sw = aspect >= 1.f ? side : side * aspect;
        const float sh = aspect >= 1.f ? side / aspect : side;
        SpriteShape s;
        s.size = {sw, sh};
        // The default centre pivot is kept here, so the translation names the sprite's middle.
        AddSprite(out, *region, s,
                  Affine2::Translate({area.x + area.w * 0.5f, area.y + area.h * 0.68f}), white);
      }
    TextStyle title;
    title.size = ad.titleSize * unit;
    title.color = c.titleColor;
    AddText(out, font_, c.title,
            {area.x + area.w * 0.1f, area.y + area.h * 0.40f, area.w * 0.8f, area.h * 0.14f},
            title);
    TextStyle body;
    body.size = ad.textSize * unit;
    body.color = c.textColor;
    AddText(out, font_, c.text,
            {area.x + area.w * 0.15f, area.y + area.h * 0.24f, area.w * 0.7f, area.h * 0.16f},
            body);
    if (!c.actionText.empty()) {
      // Dimmed until it can be pressed, with the X.
      const Color tint =
          ad.closeAvailable ? c.accent : Color{c.accent.r, c.accent.g, c.accent.b, 0.45f};
      // Only the box is dimmed; the label stays fully white.
      AddButtonBox(out, FromFraction(ad.actionRect, w, h), "button", tint, c.actionText, white,
                   ad.labelSize * unit);
    }
    const Rect close = FromFraction(ad.closeRect, w, h);
    if (ad.closeAvailable) {
      AddButtonBox(out, Inset(close, close.w * 0.04f, close.h * 0.04f), "button",
                   {0.25f, 0.27f, 0.3f, 1.f}, "X", white, ad.labelSize * unit);
    } else {
      char secs[16];
      // Rounded up, so the last part of a second still reads 1 and 0 appears only once the time is
      // up.
      std::snprintf(secs, sizeof secs, "%d", static_cast<int>(std::ceil(ad.closeIn)));
      TextStyle t;
      t.size = ad.textSize * unit;
      t.color = {c.textColor.r, c.textColor.g, c.textColor.b, 0.7f};
      AddText(out, font_, secs, close, t);
    }
  }

  const ConsentOverlay form = sdks.consent().Overlay();
  if (form.visible) {
    // Partly transparent, so what was drawn before stays faintly visible behind the form.
    AddPlainRect(out, screen, {0.02f, 0.03f, 0.05f, 0.82f});
    const Rect panel{w * 0.2f, h * 0.2f, w * 0.6f, h * 0.62f};
    if (const AtlasRegion* p = atlas_.Find("panel")) {
      SpriteShape s;
      s.size = {panel.w, panel.h};
      s.pivot = {0.f, 0.f};
      // Scaled by screen height like the form's text, so the frame keeps its proportion to the
      // words.
      s.border = p->border * unit;
      AddSprite(out, *p, s, Affine2::Translate({panel.x, panel.y}), white);
    } else {
      AddPlainRect(out, panel, {0.1f, 0.12f, 0.16f, 1.f});
    }
    TextStyle title;
    title.size = form.titleSize * unit;
    title.color = white;
    AddText(
        out, font_, form.title,
        {panel.x + panel.w * 0.08f, panel.y + panel.h * 0.74f, panel.w * 0.84f, panel.h * 0.18f},
        title);
    TextStyle body;
    body.size = form.textSize * unit;
    body.color = {0.85f, 0.88f, 0.92f, 1.f};
    AddText(
        out, font_, form.text,
        {panel.x + panel.w * 0.08f, panel.y + panel.h * 0.36f, panel.w * 0.84f, panel.h * 0.36f},
        body);
    AddButtonBox(out, FromFraction(form.consentRect, w, h), "button", {0.35f, 0.85f, 0.8f, 1.f},
                 form.consentLabel, white, form.labelSize * unit);
    AddButtonBox(out, FromFraction(form.declineRect, w, h), "button", white, form.declineLabel,
                 white, form.labelSize * unit);
    const Rect dismiss = FromFraction(form.dismissRect, w, h);
    AddButtonBox(out, Inset(dismiss, dismiss.w * 0.04f, dismiss.h * 0.04f), "button",
                 {0.6f, 0.62f, 0.66f, 1.f}, form.dismissLabel.empty() ? "X" : form.dismissLabel,
                 white, form.labelSize * unit);
  }
}

// Being on top depends on the call order: this must be added to the list after the overlays.
void FrameBuilder::AddNotice(const std::string& text, int w, int h, DrawList& out) {
  // A dark band across the top, over adverts and forms too: the one thing the player must
  // not miss, and out of the way of the aim and of the menus' buttons below it.
  const float unit = h / 1080.f;
  // On a screen 1080 high the band runs from y = 930 to 1040, leaving 40 pixels above it.
  const Rect band{w * 0.1f, h - 150.f * unit, w * 0.8f, 110.f * unit};
  AddPlainRect(out, band, {0.45f, 0.06f, 0.05f, 0.92f});
  TextStyle style;
  style.size = 40.f * unit;
  style.color = {1.f, 1.f, 1.f, 1.f};
  // Matches the inset of 3% a side passed to AddText below; change the two together.
  const float room = band.w * 0.94f;
  const float width = font_.MeasureWidth(text, style.size);
  // Text measuring four times the room is halved in size, so its total width comes to two rooms.
  // Shorter text keeps its size.
  if (width > room * 2.f) style.size *= room * 2.f / width;  // two lines at most
  AddText(out, font_, text, Inset(band, band.w * 0.03f, 0.f), style);
}

}  // namespace bs::gl
