#include "render/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"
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
constexpr double kPaddingUnits = 12;  // inner padding of fields, in canvas units

const engine::Canvas* CanvasOf(const engine::GameObject& o) { return o.GetComponentInParent<engine::Canvas>(); }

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

void StrokeInside(cairo_t* cr, const PixelRect& r, double radius, double width, Color color) {
  const PixelRect inner{r.x + width / 2, r.y + width / 2, r.width - width, r.height - width};
  if (inner.Empty()) return;
  RoundedRect(cr, inner, std::max(0.0, radius - width / 2));
  cairo_set_line_width(cr, width);
  SetColor(cr, color);
  cairo_stroke(cr);
}
}  // namespace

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
  for (engine::GameObject* o : scene.ui().DrawOrder()) {
    while (!bars.empty() && !o->transform().IsChildOf(bars.back().object->transform())) {
      PaintScrollBar(bars.back(), cr);
      bars.pop_back();
    }
    // Everything inside a scroll list is cut to the list's rectangle (and to every list around that one).
    PixelRect clip = screen;
    bool clipped = false;
    for (const engine::GameObject* a = o->Parent(); a; a = a->Parent())
      if (a->GetComponent<engine::ScrollList>()) {
        clip = clip.Intersect(UiPixelRect(*a));
        clipped = true;
      }
    if (clip.Empty()) continue;
    const PixelRect r = UiPixelRect(*o);
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) continue;
    if (clipped && !r.Intersects(clip)) continue;  // list items scrolled out of view
    const double s = UiScale(*o);
    cairo_save(cr);
    if (clipped) {
      cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
      cairo_clip(cr);
    }
    PaintObject(scene, *o, r, s, cr);
    cairo_restore(cr);
    ++counts_.objects;
    if (auto* list = o->GetComponent<engine::ScrollList>()) bars.push_back({list, o, r, clip});
    if (auto* d = o->GetComponent<engine::Dropdown>(); d && d->IsExpanded()) open.push_back(d);
  }
  while (!bars.empty()) {
    PaintScrollBar(bars.back(), cr);
    bars.pop_back();
  }
  for (const auto* d : open) PaintDropdownList(scene, *d, cr);
  return counts_;
}

void UiPainter::PaintObject(engine::Scene& scene, const engine::GameObject& o, const PixelRect& r, double s,
                            cairo_t* cr) {
  const auto* image = o.GetComponent<engine::Image>();
  const auto* selectable = o.GetComponent<engine::Selectable>();
  const double radius = image ? image->cornerRadius * s : 0;
  if (Shown(image) && !r.Empty()) {
    const Color tint = selectable ? image->color * selectable->CurrentColor() : image->color;
    cairo_surface_t* pic = image->picture.empty() ? nullptr : pictures_.Get(image->picture, scene.log());
    if (pic && cairo_image_surface_get_width(pic) > 0 && cairo_image_surface_get_height(pic) > 0) {
      cairo_save(cr);
      RoundedRect(cr, r, radius);
      cairo_clip(cr);
      cairo_translate(cr, r.x, r.y);
      cairo_scale(cr, r.width / cairo_image_surface_get_width(pic), r.height / cairo_image_surface_get_height(pic));
      PaintPicture(cr, pic, tint.a);
      cairo_restore(cr);
    } else if (tint.a > 0) {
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
  if (auto* field = o.GetComponent<engine::InputField>()) PaintInput(*field, r, s, radius, cr);
  if (auto* dd = o.GetComponent<engine::Dropdown>()) PaintDropdown(*dd, r, s, radius, cr);
  if (auto* toggle = o.GetComponent<engine::Toggle>()) PaintToggle(*toggle, r, s, cr);
  if (auto* text = o.GetComponent<engine::Text>(); Shown(text) && !text->text.empty()) PaintText(*text, r, s, cr);
}

void UiPainter::PaintText(const engine::Text& t, const PixelRect& r, double s, cairo_t* cr) {
  TextStyle style;
  style.sizePx = t.fontSize * s;
  if (!(style.sizePx >= 1)) return;
  style.bold = t.bold;
  style.align = HorizontalOf(t.alignment);
  if (t.wrap) style.wrapWidthPx = r.width;
  const TextBox& box = text_.Get(t.text, style);
  double x = r.x;
  if (!t.wrap) {
    if (style.align == TextStyle::HAlign::Center) x = r.x + (r.width - box.width) / 2;
    else if (style.align == TextStyle::HAlign::Right) x = r.Right() - box.width;
  }
  const int v = VerticalOf(t.alignment);
  const double y = v < 0 ? r.y : v > 0 ? r.Bottom() - box.height : r.y + (r.height - box.height) / 2;
  cairo_move_to(cr, x, y);
  SetColor(cr, t.color);
  pango_cairo_show_layout(cr, box.layout);
  ++counts_.texts;
}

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
  const size_t caret = std::min(f.CaretInDisplay(), display.size());
  const std::string shown = display.substr(0, caret) + f.preedit + display.substr(caret);
  TextStyle style;
  style.sizePx = sizePx;
  const TextBox& box = text_.Get(shown, style);
  PangoRectangle at, end;
  pango_layout_index_to_pos(box.layout, static_cast<int>(caret), &at);
  pango_layout_index_to_pos(box.layout, static_cast<int>(caret + f.preedit.size()), &end);
  const double preeditX = at.x / double(PANGO_SCALE), caretX = end.x / double(PANGO_SCALE);
  // Long text slides left so the caret stays in view.
  const double shift = caretX > inner.width ? caretX - inner.width : 0;
  const double x = inner.x - shift;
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
  const PixelRect all{first.x, std::min(first.y, last.y), first.width, std::fabs(last.y - first.y) + first.height};
  const int hovered = d.ItemAt(engine::ScreenToCanvas(d.gameObject(), scene.input().MousePosition()));
  cairo_save(cr);
  RoundedRect(cr, {all.x + 1, all.y + 3 * s, all.width, all.height}, 6 * s);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_fill(cr);
  RoundedRect(cr, all, 6 * s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  const double pad = kPaddingUnits * s;
  for (int i = 0; i < n; ++i) {
    const PixelRect item = ToPixels(d.ItemRect(i), s, screenH);
    if (i == d.Value() || i == hovered) {
      cairo_rectangle(cr, item.x, item.y, item.width, item.height);
      SetColor(cr, i == d.Value() ? kChosen : kHover);
      cairo_fill(cr);
    }
    PaintLine(d.options[i], item.height * 0.42, i == d.Value() ? kAccent : kInk, item.x + pad, item, cr);
  }
  cairo_reset_clip(cr);
  StrokeInside(cr, all, 6 * s, 1, kBorder);
  cairo_restore(cr);
}

void UiPainter::PaintToggle(const engine::Toggle& t, const PixelRect& r, double s, cairo_t* cr) {
  if (r.Empty()) return;
  const double box = std::min(r.height, r.width) * 0.62;
  const PixelRect b{r.x + (r.height - box) / 2, r.y + (r.height - box) / 2, box, box};
  const Color tint = t.CurrentColor();
  RoundedRect(cr, b, box * 0.18);
  if (t.isOn) {
    SetColor(cr, kAccent * tint);
    cairo_fill(cr);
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
  if (maxOffset <= 0 || content <= 0 || bar.rect.Empty()) return;
  const double s = UiScale(*bar.object);
  const double width = 4 * s, margin = 3 * s;
  const double trackH = bar.rect.height - 2 * margin;
  const double thumbH = std::max(16 * s, trackH * bar.rect.height / (content * s));
  const double y = bar.rect.y + margin + (trackH - thumbH) * (bar.list->scrollOffset / maxOffset);
  cairo_save(cr);
  cairo_rectangle(cr, bar.clip.x, bar.clip.y, bar.clip.width, bar.clip.height);
  cairo_clip(cr);
  RoundedRect(cr, {bar.rect.Right() - margin - width, y, width, thumbH}, width / 2);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace render
