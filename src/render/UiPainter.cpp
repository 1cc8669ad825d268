#include "render/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Charts.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIEventSystem.h"
#include "render/PictureCache.h"
#include "render/TextCache.h"

namespace render {
namespace {
using engine::Color;
constexpr Color kAccent = Color::Rgb(66, 133, 244);
constexpr Color kBorder{0, 0, 0, 0.2f};
constexpr Color kInk = Color::Rgb(32, 33, 36);
constexpr Color kPlaceholder = Color::Rgb(128, 134, 139);
constexpr Color kChosen = Color::Rgb(232, 240, 254);
constexpr Color kHover = Color::Rgb(241, 243, 244);
constexpr Color kSelection = Color::Rgb(187, 214, 251);
constexpr double kPaddingUnits = 12;  // inner padding of fields, in canvas units

const engine::Canvas* CanvasOf(const engine::GameObject& o) { return o.GetComponentInParent<engine::Canvas>(); }

// Flips y as well as scaling: with scale 2 on a 600 pixel high screen, a rectangle at y 10 with
// height 40 gets its top at 600 - 50 * 2 = 500 and a height of 80.
PixelRect ToPixels(const engine::Rect& r, double s, int screenH) {
  return {r.x * s, screenH - (r.y + r.height) * s, r.width * s, r.height * s};
}

bool Shown(const engine::Component* c) { return c && c->enabled; }

TextStyle::HAlign HorizontalOf(engine::Text::Align a) {
  using A = engine::Text::Align;
  switch (a) {
    case A::UpperLeft: case A::MiddleLeft: case A::LowerLeft: return TextStyle::HAlign::Left;
    case A::UpperRight: case A::MiddleRight: case A::LowerRight: return TextStyle::HAlign::Right;
    default: return TextStyle::HAlign::Center;
  }
}
int VerticalOf(engine::Text::Align a) {  // -1 top, 0 middle, 1 bottom
  using A = engine::Text::Align;
  switch (a) {
    case A::UpperLeft: case A::UpperCenter: case A::UpperRight: return -1;
    case A::LowerLeft: case A::LowerCenter: case A::LowerRight: return 1;
    default: return 0;
  }
}

// A stroke straddles its path, so the path moves in by half the width to keep the outer edge on r:
// width 2 on a 100 x 40 rectangle strokes a 98 x 38 path. The radius shrinks by the same amount to
// keep the corners parallel. A rectangle no larger than the stroke draws nothing.
void StrokeInside(cairo_t* cr, const PixelRect& r, double radius, double width, Color color) {
  const PixelRect inner{r.x + width / 2, r.y + width / 2, r.width - width, r.height - width};
  if (inner.Empty()) return;
  RoundedRect(cr, inner, std::max(0.0, radius - width / 2));
  cairo_set_line_width(cr, width);
  SetColor(cr, color);
  cairo_stroke(cr);
}
}  // namespace

// An object under no canvas is drawn at one pixel per unit.
double UiScale(const engine::GameObject& o) {
  const engine::Canvas* c = CanvasOf(o);
  return c ? c->ScaleFactor() : 1.0;
}

PixelRect UiPixelRect(const engine::GameObject& o) {
  const auto* rt = o.GetComponent<engine::RectTransform>();
  if (!rt) return {};
  return ToPixels(rt->GetRect(), UiScale(o), o.scene().ScreenHeight());
}

UiPainter::Counts UiPainter::Paint(engine::Scene& scene, cairo_t* cr) {
  counts_ = {};
  const PixelRect screen{0, 0, double(scene.ScreenWidth()), double(scene.ScreenHeight())};
  std::vector<ListBar> bars;
  std::vector<const engine::Dropdown*> open;
  const engine::Selectable* focusRing = scene.ui().FocusVisible() ? scene.ui().KeyboardFocus() : nullptr;
  for (engine::GameObject* o : scene.ui().DrawOrder()) {
    // An object outside the innermost open list means that list is finished, so its bar is drawn
    // now, over its items. If list A holds list B, the first object outside both pops B's bar and
    // then A's. This relies on a list's descendants standing together in the draw order, and it
    // runs before the skips below so that an unpainted object still closes lists.
    while (!bars.empty() && !o->transform().IsChildOf(bars.back().object->transform())) {
      PaintScrollBar(bars.back(), cr);
      bars.pop_back();
    }
    // Everything inside a scroll list is cut to the list's rectangle (and to every list around that one).
    PixelRect clip = screen;
    bool clipped = false;
    // The walk starts at the parent, so a list's own frame is not cut to itself. Nested lists
    // narrow the clip: one spanning x 0 to 300 around one spanning 200 to 500 leaves 200 to 300.
    for (const engine::GameObject* a = o->Parent(); a; a = a->Parent())
      if (a->GetComponent<engine::ScrollList>()) {
        clip = clip.Intersect(UiPixelRect(*a));
        clipped = true;
      }
    if (clip.Empty()) continue;
    const PixelRect r = UiPixelRect(*o);
    // An infinite size would pass for a non-empty rectangle, so it is stopped here before any
    // painter uses it.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) continue;
    // Skipping an object also leaves out its scroll bar and its expanded dropdown list, which are
    // queued only after painting.
    if (clipped && !r.Intersects(clip)) continue;  // list items scrolled out of view
    const double s = UiScale(*o);
    cairo_save(cr);
    if (clipped) {
      cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
      cairo_clip(cr);
    }
    PaintObject(scene, *o, r, s, cr);
    if (focusRing && o == &focusRing->gameObject()) PaintFocusRing(*o, r, s, cr);
    cairo_restore(cr);
    ++counts_.objects;
    // The saved clip is that of the surrounding lists, so the bar of a nested list is cut where
    // its list is cut.
    if (auto* list = o->GetComponent<engine::ScrollList>()) bars.push_back({list, o, r, clip});
    if (auto* d = o->GetComponent<engine::Dropdown>(); d && d->IsExpanded()) open.push_back(d);
  }
  while (!bars.empty()) {
    PaintScrollBar(bars.back(), cr);
    bars.pop_back();
  }
  // These are painted without any list's clip, so a dropdown inside a scroll list can open beyond
  // that list's edges.
  for (const auto* d : open) PaintDropdownList(scene, *d, cr);
  return counts_;
}

void UiPainter::PaintObject(engine::Scene& scene, const engine::GameObject& o, const PixelRect& r, double s,
                            cairo_t* cr) {
  const auto* image = o.GetComponent<engine::Image>();
  const auto* selectable = o.GetComponent<engine::Selectable>();
  // Taken even from a disabled image, because the borders of input fields and dropdowns follow the
  // same corners.
  const double radius = image ? image->cornerRadius * s : 0;
  if (Shown(image) && !r.Empty()) {
    const Color tint = selectable ? image->color * selectable->CurrentColor() : image->color;
    cairo_surface_t* pic = image->picture.empty() ? nullptr : pictures_.Get(image->picture, scene.log());
    // A picture that failed to load is null, and a zero size would make the scale below divide by
    // zero; either case falls back to the plain fill.
    if (pic && cairo_image_surface_get_width(pic) > 0 && cairo_image_surface_get_height(pic) > 0) {
      cairo_save(cr);
      RoundedRect(cr, r, radius);
      cairo_clip(cr);
      cairo_translate(cr, r.x, r.y);
      // One picture pixel becomes one user-space unit, so a 64 pixel wide picture in a 128 pixel
      // wide rectangle is stretched by 2. Width and height scale separately, so the proportions
      // follow the rectangle.
      cairo_scale(cr, r.width / cairo_image_surface_get_width(pic), r.height / cairo_image_surface_get_height(pic));
      // Only the tint's alpha reaches a picture; its colour channels matter to the plain fill
      // alone.
      PaintPicture(cr, pic, tint.a);
      cairo_restore(cr);
    } else if (tint.a > 0) {
      // The alpha limit matters because a shadow would show through a faint fill.
      if (dynamic_cast<const engine::Button*>(selectable) && tint.a > 0.5f &&
          selectable->CurrentState() != engine::Selectable::State::Pressed) {
        // A soft shadow lifts buttons off the page; a pressed button sits flat.
        RoundedRect(cr, {r.x, r.y + 2 * s, r.width, r.height}, radius);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.22 * tint.a);
        cairo_fill(cr);
      }
      RoundedRect(cr, r, radius);
      SetColor(cr, tint);
      cairo_fill(cr);
    }
  }
  // Widget parts are drawn between the image and the text, so a label on the same object stays
  // readable above them.
  if (auto* field = o.GetComponent<engine::InputField>()) PaintInput(*field, r, s, radius, cr);
  if (auto* dd = o.GetComponent<engine::Dropdown>()) PaintDropdown(*dd, r, s, radius, cr);
  if (auto* toggle = o.GetComponent<engine::Toggle>()) PaintToggle(*toggle, r, s, cr);
  if (auto* slider = o.GetComponent<engine::Slider>(); slider && slider->enabled) PaintSlider(*slider, r, s, cr);
  if (auto* bar = o.GetComponent<engine::ProgressBar>(); bar && bar->enabled) PaintProgress(*bar, r, s, scene.ScreenHeight(), cr);
  if (auto* chart = o.GetComponent<engine::BarChart>(); chart && chart->enabled)
    PaintBarChart(*chart, s, scene.ScreenHeight(), cr);
  if (auto* chart = o.GetComponent<engine::LineChart>(); chart && chart->enabled)
    PaintLineChart(*chart, s, scene.ScreenHeight(), cr);
  if (auto* text = o.GetComponent<engine::Text>(); Shown(text) && !text->text.empty()) PaintText(*text, r, s, cr);
}

void UiPainter::PaintText(const engine::Text& t, const PixelRect& r, double s, cairo_t* cr) {
  TextStyle style;
  style.sizePx = t.fontSize * s;
  // Written as a negation so that a NaN size returns here too.
  if (!(style.sizePx >= 1)) return;
  style.bold = t.bold;
  style.align = HorizontalOf(t.alignment);
  // Wrapped text is aligned by pango inside this width, so x stays at the left edge. Unwrapped
  // text has no such width and is placed by hand below: an 80 pixel line centred in 200 pixels
  // starts 60 pixels in.
  if (t.wrap) style.wrapWidthPx = r.width;
  const TextBox& box = text_.Get(t.text, style);
  double x = r.x;
  if (!t.wrap) {
    if (style.align == TextStyle::HAlign::Center) x = r.x + (r.width - box.width) / 2;
    else if (style.align == TextStyle::HAlign::Right) x = r.Right() - box.width;
  }
  const int v = VerticalOf(t.alignment);
  // Text taller than its rectangle is not cut: middle alignment lets it stick out equally at both
  // ends, while top and bottom alignment keep one edge fixed.
  const double y = v < 0 ? r.y : v > 0 ? r.Bottom() - box.height : r.y + (r.height - box.height) / 2;
  cairo_move_to(cr, x, y);
  SetColor(cr, t.color);
  pango_cairo_show_layout(cr, box.layout);
  ++counts_.texts;
}

// Centres the text vertically in r but takes its left edge from x. Nothing is clipped or shortened
// here, so a caller with limited room sets a clip first. Returns the logical width in pixels.
double UiPainter::PaintLine(const std::string& text, double sizePx, Color color, double x, const PixelRect& r,
                            cairo_t* cr) {
  TextStyle style;
  style.sizePx = sizePx;
  const TextBox& box = text_.Get(text, style);
  cairo_move_to(cr, x, r.y + (r.height - box.height) / 2);
  SetColor(cr, color);
  pango_cairo_show_layout(cr, box.layout);
  ++counts_.texts;
  return box.width;
}

void UiPainter::PaintInput(const engine::InputField& f, const PixelRect& r, double s, double radius, cairo_t* cr) {
  if (r.Empty()) return;
  if (f.IsFocused()) StrokeInside(cr, r, radius, std::max(1.5, 2 * s), kAccent);
  else StrokeInside(cr, r, radius, 1, kBorder);
  const double pad = kPaddingUnits * s;
  const PixelRect inner{r.x + pad, r.y, r.width - 2 * pad, r.height};
  if (inner.Empty()) return;
  const double sizePx = r.height * 0.42;
  cairo_save(cr);
  // One pixel wider on each side, so that a caret or glyph edge at the border of the text area is
  // not shaved off.
  cairo_rectangle(cr, inner.x - 1, inner.y, inner.width + 2, inner.height);
  cairo_clip(cr);
  const Color ink = f.interactable ? kInk : kPlaceholder;
  if (f.text.empty() && f.preedit.empty()) {
    if (!f.placeholder.empty()) PaintLine(f.placeholder, sizePx, kPlaceholder, inner.x, inner, cr);
    if (f.IsFocused()) {
      cairo_rectangle(cr, inner.x, r.y + r.height * 0.22, std::max(1.0, 1.5 * s), r.height * 0.56);
      SetColor(cr, kInk);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    return;
  }
  const std::string display = f.DisplayText();
  // Character i of the display text starts at this byte (one '*' a character when masked).
  auto displayByte = [&](size_t i) { return f.Masked() ? std::min(i, display.size()) : engine::Utf8ByteOffset(display, i); };
  const size_t caret = displayByte(f.Caret());
  // The composition text is inserted at the caret, so byte offsets up to the caret are the same in
  // both strings. With "abcd", caret 2 and preedit "xy", the shown text is "abxycd" and the
  // preedit covers bytes 2 to 4.
  const std::string shown = display.substr(0, caret) + f.preedit + display.substr(caret);
  TextStyle style;
  style.sizePx = sizePx;
  const TextBox& box = text_.Get(shown, style);
  PangoRectangle at, end;
  // Pango takes byte indices and answers in its own units, hence the division by PANGO_SCALE. The
  // caret is drawn at the end of the preedit; without a preedit both positions coincide.
  pango_layout_index_to_pos(box.layout, static_cast<int>(caret), &at);
  pango_layout_index_to_pos(box.layout, static_cast<int>(caret + f.preedit.size()), &end);
  const double preeditX = at.x / double(PANGO_SCALE), caretX = end.x / double(PANGO_SCALE);
  // Long text slides so the caret stays in view, and stays put while the caret moves inside the view.
  double shift = f.IsFocused() ? f.drawn.viewShift * s : 0;
  // In a 200 pixel view a caret at 260 moves the shift from 0 to 60. Going back to 150 leaves it
  // at 60, since 90 is still inside the view, and going back to 40 lowers it to 40.
  if (caretX - shift > inner.width) shift = caretX - inner.width;
  if (caretX - shift < 0) shift = caretX;
  // Keeps the view from running past the text: when the text shrinks to less than the view, the
  // shift returns to 0. The 2 extra pixels leave room for a caret after the last character.
  shift = std::clamp(shift, 0.0, std::max(0.0, box.width - inner.width + 2));
  f.drawn.viewShift = static_cast<float>(shift / s);
  const double x = inner.x - shift;
  // During composition the layout holds characters that are not yet in the text, so offsets into
  // the text would not match it and the stored stops are left alone.
  if (f.preedit.empty()) {
    // Where each caret stop was drawn, in canvas units, so a click lands where the user sees it.
    const size_t n = f.Length();
    // There is one stop before each character and one after the last, so three characters give
    // four stops.
    f.drawn.stops.resize(n + 1);
    for (size_t i = 0; i <= n; ++i) {
      PangoRectangle pos;
      pango_layout_index_to_pos(box.layout, static_cast<int>(displayByte(i)), &pos);
      f.drawn.stops[i] = static_cast<float>((x + pos.x / double(PANGO_SCALE)) / s);
    }
    if (f.IsFocused() && f.HasSelection()) {
      // Uses the stops just filled in, and is painted before the text so that the glyphs lie over
      // the highlight.
      const double x0 = f.drawn.stops[f.SelectionStart()] * s, x1 = f.drawn.stops[f.SelectionEnd()] * s;
      cairo_rectangle(cr, x0, r.y + r.height * 0.2, x1 - x0, r.height * 0.6);
      SetColor(cr, kSelection);
      cairo_fill(cr);
    }
  }
  const double top = r.y + (r.height - box.height) / 2;
  cairo_move_to(cr, x, top);
  SetColor(cr, ink);
  pango_cairo_show_layout(cr, box.layout);
  ++counts_.texts;
  if (!f.preedit.empty()) {
    // Composition from the input method is underlined until it is committed.
    const double baseline = top + pango_layout_get_baseline(box.layout) / double(PANGO_SCALE) + 2 * s;
    cairo_rectangle(cr, x + preeditX, baseline, caretX - preeditX, std::max(1.0, 1.5 * s));
    SetColor(cr, kInk);
    cairo_fill(cr);
  }
  if (f.IsFocused()) {
    cairo_rectangle(cr, x + caretX, r.y + r.height * 0.22, std::max(1.0, 1.5 * s), r.height * 0.56);
    SetColor(cr, kInk);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void UiPainter::PaintDropdown(const engine::Dropdown& d, const PixelRect& r, double s, double radius, cairo_t* cr) {
  if (r.Empty()) return;
  StrokeInside(cr, r, radius, d.IsExpanded() ? std::max(1.5, 2 * s) : 1, d.IsExpanded() ? kAccent : kBorder);
  const double pad = kPaddingUnits * s;
  const double arrow = std::min(r.height * 0.18, r.width * 0.1);
  // The caption gives up the chevron's full width and three paddings: left, between, and right. At
  // scale 1 a 200 x 40 box has arrow 7.2, so the caption runs from 12 to 161.6 and the chevron
  // from 173.6 to 188.
  const PixelRect inner{r.x + pad, r.y, r.width - 3 * pad - 2 * arrow, r.height};
  if (!inner.Empty()) {
    cairo_save(cr);
    cairo_rectangle(cr, inner.x, inner.y, inner.width, inner.height);
    cairo_clip(cr);
    PaintLine(d.CaptionText(), r.height * 0.42, d.interactable ? kInk : kPlaceholder, inner.x, inner, cr);
    cairo_restore(cr);
  }
  // A chevron that points up while the list is open.
  const double cx = r.Right() - pad - arrow, cy = r.y + r.height / 2;
  // Pixel y grows downwards, so a positive dy puts the tip below the two ends and the chevron
  // points down; the sign flips while the list is open.
  const double dy = d.IsExpanded() ? -arrow / 2 : arrow / 2;
  cairo_move_to(cr, cx - arrow, cy - dy);
  cairo_line_to(cr, cx, cy + dy);
  cairo_line_to(cr, cx + arrow, cy - dy);
  cairo_set_line_width(cr, std::max(1.5, 2 * s));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, kPlaceholder);
  cairo_stroke(cr);
}

void UiPainter::PaintDropdownList(engine::Scene& scene, const engine::Dropdown& d, cairo_t* cr) {
  const int n = static_cast<int>(d.options.size());
  if (n == 0) return;
  const double s = UiScale(d.gameObject());
  const int screenH = scene.ScreenHeight();
  const PixelRect first = ToPixels(d.ItemRect(0), s, screenH);
  const PixelRect last = ToPixels(d.ItemRect(n - 1), s, screenH);
  // Covers lists that run down or up from the first item. With 30 pixel items, a first top of 100
  // and a last top of 190 give top 100 and height 120, and so does the reverse.
  const PixelRect all{first.x, std::min(first.y, last.y), first.width, std::fabs(last.y - first.y) + first.height};
  // The mouse position is converted first because items are hit-tested in canvas units.
  const int hovered = d.ItemAt(engine::ScreenToCanvas(d.gameObject(), scene.input().MousePosition()));
  cairo_save(cr);
  RoundedRect(cr, {all.x + 1, all.y + 3 * s, all.width, all.height}, 6 * s);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_fill(cr);
  RoundedRect(cr, all, 6 * s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Keeping the path lets the same rounded shape become the clip, so highlights of the first and
  // last items follow the corners.
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  const double pad = kPaddingUnits * s;
  for (int i = 0; i < n; ++i) {
    const PixelRect item = ToPixels(d.ItemRect(i), s, screenH);
    // The keyboard highlight counts only while the dropdown has keyboard focus. An item that is
    // both chosen and hovered keeps the chosen colour.
    if (i == d.Value() || i == hovered || (d.HasKeyboardFocus() && i == d.Highlighted())) {
      cairo_rectangle(cr, item.x, item.y, item.width, item.height);
      SetColor(cr, i == d.Value() ? kChosen : kHover);
      cairo_fill(cr);
    }
    PaintLine(d.options[i], item.height * 0.42, i == d.Value() ? kAccent : kInk, item.x + pad, item, cr);
  }
  // The border shares its outer edge with the clip, whose soft edge would thin it. The restore
  // below brings the outer clip back.
  cairo_reset_clip(cr);
  StrokeInside(cr, all, 6 * s, 1, kBorder);
  cairo_restore(cr);
}

void UiPainter::PaintToggle(const engine::Toggle& t, const PixelRect& r, double s, cairo_t* cr) {
  if (r.Empty()) return;
  const double box = std::min(r.height, r.width) * 0.62;
  // The same offset is used for x and y, so the box sits at the left end of a wide row with equal
  // margins: in a 200 x 50 rectangle it is 31 pixels wide and 9.5 from the left and top.
  const PixelRect b{r.x + (r.height - box) / 2, r.y + (r.height - box) / 2, box, box};
  const Color tint = t.CurrentColor();
  RoundedRect(cr, b, box * 0.18);
  if (t.isOn) {
    SetColor(cr, kAccent * tint);
    cairo_fill(cr);
    // The tick's three points are fractions of the box, so it scales along with it.
    cairo_move_to(cr, b.x + box * 0.24, b.y + box * 0.52);
    cairo_line_to(cr, b.x + box * 0.43, b.y + box * 0.71);
    cairo_line_to(cr, b.x + box * 0.77, b.y + box * 0.31);
    cairo_set_line_width(cr, std::max(1.5, box * 0.13));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
  } else {
    SetColor(cr, Color{1, 1, 1, 1} * tint);
    cairo_fill(cr);
    StrokeInside(cr, b, box * 0.18, std::max(1.5, 2 * s), kPlaceholder);
  }
}

void UiPainter::PaintScrollBar(const ListBar& bar, cairo_t* cr) {
  const float maxOffset = bar.list->MaxOffset();
  const float content = bar.list->ContentHeight();
  // Content that fits its list has nothing to scroll and gets no bar.
  if (maxOffset <= 0 || content <= 0 || bar.rect.Empty()) return;
  const double s = UiScale(*bar.object);
  const double width = 4 * s, margin = 3 * s;
  const double trackH = bar.rect.height - 2 * margin;
  // The thumb takes the visible share of the track: at scale 1, a 200 pixel list with 800 units of
  // content has a 194 pixel track and a 48.5 pixel thumb. The minimum keeps it visible for very
  // long content.
  const double thumbH = std::max(16 * s, trackH * bar.rect.height / (content * s));
  // The offset is spread over the track minus the thumb, so the thumb ends exactly at the track's
  // end at full scroll, even at its minimum length.
  const double y = bar.rect.y + margin + (trackH - thumbH) * (bar.list->scrollOffset / maxOffset);
  cairo_save(cr);
  cairo_rectangle(cr, bar.clip.x, bar.clip.y, bar.clip.width, bar.clip.height);
  cairo_clip(cr);
  RoundedRect(cr, {bar.rect.Right() - margin - width, y, width, thumbH}, width / 2);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A negative halign puts the text at the left edge, a positive one at the right, and 0 in the
// middle. Empty text and sizes below one pixel, NaN included, draw nothing and are not counted.
void UiPainter::PaintCaption(const std::string& text, double sizePx, Color color, const PixelRect& r, int halign,
                             bool bold, cairo_t* cr) {
  if (text.empty() || !(sizePx >= 1)) return;
  TextStyle style;
  style.sizePx = sizePx;
  style.bold = bold;
  const TextBox& box = text_.Get(text, style);
  const double x = halign < 0 ? r.x : halign > 0 ? r.Right() - box.width : r.x + (r.width - box.width) / 2;
  cairo_move_to(cr, x, r.y + (r.height - box.height) / 2);
  SetColor(cr, color);
  pango_cairo_show_layout(cr, box.layout);
  ++counts_.texts;
}

void UiPainter::PaintFocusRing(const engine::GameObject& o, const PixelRect& r, double s, cairo_t* cr) {
  if (r.Empty()) return;
  const auto* image = o.GetComponent<engine::Image>();
  const double gap = 3 * s, width = std::max(2.0, 2.5 * s);
  const PixelRect ring{r.x - gap, r.y - gap, r.width + 2 * gap, r.height + 2 * gap};
  cairo_save(cr);
  cairo_reset_clip(cr);  // the ring may stand just outside a list's clip
  RoundedRect(cr, ring, (image ? image->cornerRadius * s : 0) + gap);
  // A light halo under the accent line keeps the ring visible on dark pages and on accent-coloured controls.
  cairo_set_line_width(cr, width * 2.2);
  SetColor(cr, Color{1, 1, 1, 0.9f});
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, width);
  SetColor(cr, Color::Rgb(20, 60, 160));
  cairo_stroke(cr);
  cairo_restore(cr);
}

void UiPainter::PaintSlider(const engine::Slider& sl, const PixelRect& r, double s, cairo_t* cr) {
  if (r.Empty()) return;
  const double radius = std::min(r.height, r.width) / 2;
  const double trackH = std::max(2.0, r.height * 0.2);
  // The track is inset by the radius so that the knob stays inside r at both ends. A 200 x 40
  // slider at x 0 has its track from 20 to 180, and a normalised value of 0.25 puts the knob at
  // 60.
  const double x0 = r.x + radius, x1 = r.Right() - radius, cy = r.y + r.height / 2;
  const double hx = x0 + (x1 - x0) * sl.NormalizedValue();
  const Color tint = sl.CurrentColor();
  RoundedRect(cr, {x0, cy - trackH / 2, x1 - x0, trackH}, trackH / 2);
  SetColor(cr, sl.trackColor * tint);
  cairo_fill(cr);
  // At the minimum value there is no filled part to draw.
  if (hx > x0) {
    RoundedRect(cr, {x0, cy - trackH / 2, hx - x0, trackH}, trackH / 2);
    SetColor(cr, (sl.interactable ? sl.fillColor : kPlaceholder) * tint);
    cairo_fill(cr);
  }
  const double knob = radius * 0.8;
  cairo_arc(cr, hx, cy + 1.5 * s, knob, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
  cairo_fill(cr);
  cairo_arc(cr, hx, cy, knob, 0, 2 * M_PI);
  SetColor(cr, Color{1, 1, 1, 1} * tint);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(1.5, 2 * s));
  SetColor(cr, sl.interactable ? sl.fillColor : kPlaceholder);
  cairo_stroke(cr);
}

void UiPainter::PaintProgress(const engine::ProgressBar& p, const PixelRect& r, double s, int screenH, cairo_t* cr) {
  if (r.Empty()) return;
  const double radius = std::min(r.width, r.height) / 2;
  RoundedRect(cr, r, radius);
  SetColor(cr, p.trackColor);
  cairo_fill(cr);
  const PixelRect fill = ToPixels(p.FillRect(), s, screenH);
  if (!fill.Empty()) {
    // A short fill needs this clip: 4 pixels wide in a 200 x 20 bar, its own radius is capped at
    // 2, and its corners would stick out of the bar's 10 pixel round end.
    cairo_save(cr);
    RoundedRect(cr, r, radius);  // the fill keeps the bar's rounded ends
    cairo_clip(cr);
    RoundedRect(cr, fill, radius);
    SetColor(cr, p.fillColor);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  if (!p.caption.empty()) PaintCaption(p.caption, r.height * 0.62, kInk, r, 0, true, cr);
}

// Draws what both chart kinds share, namely grid, captions, baseline, unit and labels, and returns
// the plot area in pixels. It runs before the series, so bars and lines cover the grid.
PixelRect UiPainter::PaintChartFrame(const engine::Chart& c, double s, int screenH, cairo_t* cr) {
  const PixelRect plot = ToPixels(c.PlotRect(), s, screenH);
  const double font = c.fontSize * s;
  // At least one grid line is drawn, even when the chart asks for none.
  const int lines = std::max(1, c.gridLines);
  cairo_set_line_width(cr, std::max(1.0, s));
  for (int k = 1; k <= lines; ++k) {
    // A one pixel line centred on a half coordinate fills a single pixel row: 100.3 becomes 100.5
    // and covers row 100 instead of smearing over two.
    const double y = std::round(screenH - c.GridLineY(k) * s) + 0.5;
    cairo_move_to(cr, plot.x, y);
    cairo_line_to(cr, plot.Right(), y);
    SetColor(cr, c.gridColor);
    cairo_stroke(cr);
    // The caption is centred on its line and right-aligned, ending 8 canvas units left of the
    // plot.
    const PixelRect caption{plot.x - c.axisWidth * s, y - font, c.axisWidth * s - 8 * s, 2 * font};
    PaintCaption(c.GridCaption(k), font, c.textColor, caption, 1, false, cr);
  }
  // The value axis' baseline, a little stronger than the grid.
  const double base = std::round(plot.Bottom()) + 0.5;
  cairo_move_to(cr, plot.x, base);
  cairo_line_to(cr, plot.Right(), base);
  SetColor(cr, c.textColor * Color{1, 1, 1, 0.5f});
  cairo_stroke(cr);
  if (!c.unit.empty()) {
    // Top left, clear of the top grid caption that stands right-aligned under it.
    const PixelRect unit{plot.x - c.axisWidth * s + 6 * s, plot.y - c.topMargin * s, c.axisWidth * s,
                         std::max(0.0, c.topMargin * s - 0.7 * font)};
    PaintCaption(c.unit, font, c.textColor, unit, -1, true, cr);
  }
  const double slot = c.SlotWidth() * s;
  for (int i = 0; i < static_cast<int>(c.values.size()); ++i) {
    const std::string label = c.LabelOf(i);
    if (label.empty()) continue;
    // Each label is centred in its value's slot below the plot, with its size held to 70% of the
    // cell height.
    const PixelRect cell{plot.x + slot * i, plot.Bottom(), slot, c.labelHeight * s};
    PaintCaption(label, std::min(font, cell.height * 0.7), i == c.highlighted ? c.highlightColor : c.textColor, cell,
                 0, i == c.highlighted, cr);
  }
  return plot;
}

void UiPainter::PaintBarChart(const engine::BarChart& c, double s, int screenH, cairo_t* cr) {
  const PixelRect plot = PaintChartFrame(c, s, screenH, cr);
  if (plot.Empty()) return;
  const double font = c.fontSize * s * 0.9;
  for (int i = 0; i < static_cast<int>(c.values.size()); ++i) {
    const PixelRect bar = ToPixels(c.BarRect(i), s, screenH);
    const Color color = i == c.highlighted ? c.highlightColor : c.seriesColor;
    // A bar under half a pixel is left out, but its value label is still drawn.
    if (bar.height >= 0.5) {
      // Rounded at the top only: the bottom stands square on the axis.
      const double radius = std::min({c.cornerRadius * s, bar.width / 2, bar.height});
      cairo_new_path(cr);
      cairo_move_to(cr, bar.x, bar.Bottom());
      cairo_line_to(cr, bar.x, bar.y + radius);
      cairo_arc(cr, bar.x + radius, bar.y + radius, radius, M_PI, 1.5 * M_PI);
      cairo_arc(cr, bar.Right() - radius, bar.y + radius, radius, 1.5 * M_PI, 2 * M_PI);
      cairo_line_to(cr, bar.Right(), bar.Bottom());
      cairo_close_path(cr);
      SetColor(cr, color);
      cairo_fill(cr);
    }
    const std::string value = c.ValueLabel(i);
    if (!value.empty()) {
      const double slot = c.SlotWidth() * s;
      // The cell is a whole slot wide, so a value may be wider than its bar, and it ends 0.2 of
      // the font size above the bar's top.
      const PixelRect cell{bar.x + bar.width / 2 - slot / 2, bar.y - 1.6 * font, slot, 1.4 * font};
      PaintCaption(value, font, i == c.highlighted ? c.highlightColor : c.textColor, cell, 0, i == c.highlighted, cr);
    }
  }
}

void UiPainter::PaintLineChart(const engine::LineChart& c, double s, int screenH, cairo_t* cr) {
  const PixelRect plot = PaintChartFrame(c, s, screenH, cr);
  const int n = static_cast<int>(c.values.size());
  if (plot.Empty() || n == 0) return;
  auto at = [&](int i) {
    const engine::Vec2 p = c.PointAt(i);
    return std::pair<double, double>{p.x * s, screenH - p.y * s};
  };
  // The whole line is stroked before the points are drawn, so the dots cover its joints. A single
  // value adds no segment and shows only its dot.
  for (int i = 0; i < n; ++i) {
    const auto [x, y] = at(i);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_set_line_width(cr, std::max(1.0, c.lineWidth * s));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, c.seriesColor);
  cairo_stroke(cr);
  const double font = c.fontSize * s * 0.9;
  for (int i = 0; i < n; ++i) {
    const auto [x, y] = at(i);
    const bool hi = i == c.highlighted;
    // The highlighted point is half as large again as the others.
    cairo_arc(cr, x, y, (hi ? 1.5 : 1.0) * c.pointRadius * s, 0, 2 * M_PI);
    SetColor(cr, hi ? c.highlightColor : c.seriesColor);
    cairo_fill(cr);
    const std::string value = c.ValueLabel(i);
    if (!value.empty()) {
      const double slot = c.SlotWidth() * s;
      PaintCaption(value, font, hi ? c.highlightColor : c.textColor, {x - slot / 2, y - 2.2 * font, slot, 1.4 * font}, 0,
                   hi, cr);
    }
  }
}

}  // namespace render
