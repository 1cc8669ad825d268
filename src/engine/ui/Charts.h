#pragma once
// Charts of one series of values for the records panel: bars (BarChart) or a line (LineChart) over a value
// axis with evenly spaced grid lines, captions under each value, value labels, a unit caption and one
// highlighted value. The geometry is computed here in canvas units, so tests and the painter agree on it.
//
// Scale: grid lines at d, 2d, ... gridLines*d. Unless `step` is set, d is 1 when the largest value is at most
// gridLines, else the smallest whole number not below largest / gridLines; the top grid line is the plot's top.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

namespace engine {

class Chart : public Component {
 public:
  std::vector<float> values;
  std::vector<std::string> labels;  // caption under each value; missing ones are blank
  std::string unit;                 // caption of the value axis ("m", "h"); empty for none
  int gridLines = 3;
  float step = 0;          // value between grid lines; 0 chooses it from the values
  int valueDecimals = 1;   // decimals of the value labels; negative hides them
  int highlighted = -1;    // the value drawn in the highlight colour
  Color seriesColor = Color::Rgb(66, 133, 244);
  Color highlightColor = Color::Rgb(251, 140, 0);
  Color gridColor{0, 0, 0, 0.15f};
  Color textColor = Color::Rgb(60, 64, 67);
  float fontSize = 18;        // canvas units
  float axisWidth = 56;       // left margin for the grid captions
  float labelHeight = 30;     // bottom margin for the value captions
  float topMargin = 30;       // room for the unit caption and the value labels over the tallest value
  void HashVisible(VisibleHash& h) const override {
    h << values << labels << unit << gridLines << step << valueDecimals << highlighted << seriesColor
      << highlightColor << gridColor << textColor << fontSize << axisWidth << labelHeight << topMargin;
  }

  float ScaleStep() const;
  float ScaleTop() const { return ScaleStep() * static_cast<float>(std::max(1, gridLines)); }
  // Where the values are drawn: the rectangle less the margins.
  Rect PlotRect() const;
  // Height over the plot's bottom edge for a value (negative and non-finite values sit at 0; values over
  // the top grid line are held at the top).
  float ValueHeight(float v) const;
  // Grid line k (1..gridLines): its y in canvas units and its caption, a whole number.
  float GridLineY(int k) const;
  std::string GridCaption(int k) const;
  std::string ValueLabel(int i) const;  // empty when hidden
  std::string LabelOf(int i) const;
  // The horizontal band of value i: equal slots across the plot.
  float SlotWidth() const;
  float SlotCenterX(int i) const;
};

class BarChart : public Chart {
 public:
  float barFraction = 0.6f;  // of a slot's width
  float cornerRadius = 4;
  void HashVisible(VisibleHash& h) const override {
    Chart::HashVisible(h);
    h << barFraction << cornerRadius;
  }
  Rect BarRect(int i) const;
};

class LineChart : public Chart {
 public:
  float lineWidth = 3;
  float pointRadius = 5;
  void HashVisible(VisibleHash& h) const override {
    Chart::HashVisible(h);
    h << lineWidth << pointRadius;
  }
  Vec2 PointAt(int i) const;
};

// A number with a fixed count of decimals and a '.' separator.
std::string FormatFixed(float v, int decimals);

}  // namespace engine
