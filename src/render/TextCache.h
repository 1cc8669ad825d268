#pragma once
// Laid-out text for the renderer: pango layouts (Chinese and Latin through fontconfig) kept between frames, so
// a label that does not change is shaped once, not every frame.
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace render {

struct TextStyle {
  enum class HAlign { Left, Center, Right };
  double sizePx = 16;     // em size in pixels
  bool bold = false;
  bool italic = false;
  double wrapWidthPx = -1;  // wrap at this width (and align inside it); negative: one line per paragraph
  HAlign align = HAlign::Left;
};

struct TextBox {
  PangoLayout* layout = nullptr;  // owned by the cache; valid until the next EndFrame()
  double width = 0, height = 0;   // logical size in pixels
  double inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
};

class TextCache {
 public:
  // Tried in order by fontconfig; the CJK face also carries Latin, the others back it up.
  static constexpr const char* kFontFamilies = "Noto Sans CJK SC, Noto Sans, DejaVu Sans, sans-serif";

  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Invalid UTF-8 is drawn with replacement characters rather than rejected.
  const TextBox& Get(const std::string& text, const TextStyle& style);
  // Characters no installed font could draw (they show as boxes).
  int UnknownGlyphs(const std::string& text, const TextStyle& style);
  // Ages the entries; layouts unused for a while are released.
  void EndFrame();
  size_t Size() const { return entries_.size(); }
  uint64_t Misses() const { return misses_; }

 private:
  void EnsureContext();
  struct Entry {
    TextBox box;
    uint64_t lastUsed = 0;
  };
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;
  uint64_t frame_ = 0;
  uint64_t misses_ = 0;
};

}  // namespace render
