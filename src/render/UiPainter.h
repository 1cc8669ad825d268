#pragma once
// Paints the UI in the event system's drawing order (the order hit-testing uses): images tinted by their
// control's colour-block state, text, input fields with caret, masking and IME preedit, drop-downs, toggles,
// and scroll lists clipped to their rectangle, sliders, progress bars, bar and line charts, and the keyboard
// focus ring. Open drop-down lists are painted last, over everything.
#include <cairo.h>

#include <string>
#include <vector>

#include "engine/Math.h"
#include "render/Paint.h"

namespace engine {
class Scene;
class GameObject;
class Text;
class InputField;
class Dropdown;
class Toggle;
class ScrollList;
class Slider;
class ProgressBar;
class Chart;
class BarChart;
class LineChart;
}  // namespace engine

namespace render {

class TextCache;
class PictureCache;

// The pixel rectangle (origin top-left) of a UI object, from its canvas-unit rectangle.
PixelRect UiPixelRect(const engine::GameObject& o);
// Pixels per canvas unit for the canvas holding o (1 without a canvas).
double UiScale(const engine::GameObject& o);

class UiPainter {
 public:
  struct Counts {
    int objects = 0;  // UI objects painted
    int texts = 0;    // text runs shown
  };
  UiPainter(TextCache& text, PictureCache& pictures) : text_(text), pictures_(pictures) {}
  Counts Paint(engine::Scene& scene, cairo_t* cr);

 private:
  struct ListBar {
    const engine::ScrollList* list;
    const engine::GameObject* object;
    PixelRect rect, clip;
  };
  void PaintObject(engine::Scene& scene, const engine::GameObject& o, const PixelRect& r, double s, cairo_t* cr);
  void PaintText(const engine::Text& t, const PixelRect& r, double s, cairo_t* cr);
  void PaintInput(const engine::InputField& f, const PixelRect& r, double s, double radius, cairo_t* cr);
  void PaintDropdown(const engine::Dropdown& d, const PixelRect& r, double s, double radius, cairo_t* cr);
  void PaintDropdownList(engine::Scene& scene, const engine::Dropdown& d, cairo_t* cr);
  void PaintToggle(const engine::Toggle& t, const PixelRect& r, double s, cairo_t* cr);
  void PaintScrollBar(const ListBar& bar, cairo_t* cr);
  void PaintSlider(const engine::Slider& sl, const PixelRect& r, double s, cairo_t* cr);
  void PaintProgress(const engine::ProgressBar& p, const PixelRect& r, double s, int screenH, cairo_t* cr);
  // Grid, captions and unit of a chart; returns the plot rectangle in pixels.
  PixelRect PaintChartFrame(const engine::Chart& c, double s, int screenH, cairo_t* cr);
  void PaintBarChart(const engine::BarChart& c, double s, int screenH, cairo_t* cr);
  void PaintLineChart(const engine::LineChart& c, double s, int screenH, cairo_t* cr);
  void PaintFocusRing(const engine::GameObject& o, const PixelRect& r, double s, cairo_t* cr);
  // One line of text placed in r: halign -1 left, 0 centre, 1 right; vertically centred.
  void PaintCaption(const std::string& text, double sizePx, engine::Color color, const PixelRect& r, int halign,
                    bool bold, cairo_t* cr);
  // Draws one line of text in r with its left edge at x, vertically centred; returns the layout's width.
  double PaintLine(const std::string& text, double sizePx, engine::Color color, double x, const PixelRect& r,
                   cairo_t* cr);

  TextCache& text_;
  PictureCache& pictures_;
  Counts counts_;
};

}  // namespace render
