#include "render/TextCache.h"

#include <cmath>
#include <vector>

namespace render {
namespace {
constexpr uint64_t kKeepFrames = 120;  // a label hidden for two seconds is shaped again when it returns
constexpr size_t kTrimAbove = 256;

void AppendKey(std::string& key, const std::string& text, const TextStyle& s) {
  key.clear();
  key += std::to_string(std::lround(s.sizePx * 16));
  key += s.bold ? 'b' : '-';
  key += s.italic ? 'i' : '-';
  key += std::to_string(s.wrapWidthPx < 0 ? -1 : std::lround(s.wrapWidthPx));
  key += static_cast<char>('0' + static_cast<int>(s.align));
  key += '\x1f';
  key += text;
}
}  // namespace

TextCache::TextCache() = default;

void TextCache::EnsureContext() {
  if (context_) return;
  // A font map of our own rather than the process default: its fonts go when the cache goes, so a finished
  // renderer leaves nothing behind (and the toolkit's widgets keep their own). Made on first use, so frames
  // without text never load fonts.
  fontMap_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(fontMap_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Unhinted metrics keep text the same width at every scale, so layouts do not jitter while resizing.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  // Han characters shared by several languages take their simplified-Chinese shapes.
  pango_context_set_language(context_, pango_language_from_string("zh-cn"));
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) g_object_unref(e.box.layout);
  if (context_) g_object_unref(context_);
  if (fontMap_) g_object_unref(fontMap_);
}

const TextBox& TextCache::Get(const std::string& text, const TextStyle& style) {
  AppendKey(key_, text, style);
  auto it = entries_.find(key_);
  if (it == entries_.end()) {
    EnsureContext();
    ++misses_;
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* font = pango_font_description_from_string(kFontFamilies);
    pango_font_description_set_absolute_size(font, std::max(1.0, style.sizePx) * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    } else {
      gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
      pango_layout_set_text(layout, valid, -1);
      g_free(valid);
    }
    if (style.wrapWidthPx >= 0) {
      pango_layout_set_width(layout, static_cast<int>(std::max(1.0, style.wrapWidthPx) * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, style.align == TextStyle::HAlign::Center  ? PANGO_ALIGN_CENTER
                                       : style.align == TextStyle::HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                                 : PANGO_ALIGN_LEFT);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    Entry e;
    e.box.layout = layout;
    e.box.width = logical.width / double(PANGO_SCALE);
    e.box.height = logical.height / double(PANGO_SCALE);
    e.box.inkX = ink.x / double(PANGO_SCALE);
    e.box.inkY = ink.y / double(PANGO_SCALE);
    e.box.inkWidth = ink.width / double(PANGO_SCALE);
    e.box.inkHeight = ink.height / double(PANGO_SCALE);
    it = entries_.emplace(key_, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.box;
}

int TextCache::UnknownGlyphs(const std::string& text, const TextStyle& style) {
  return pango_layout_get_unknown_glyphs_count(Get(text, style).layout);
}

void TextCache::EndFrame() {
  ++frame_;
  if (entries_.size() <= kTrimAbove) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      g_object_unref(it->second.box.layout);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace render
