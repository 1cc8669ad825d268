/*
 * Turns a series of values into canvas geometry and text. The step fixes the top of the axis, the
 * component's rectangle less its margins gives the plot, and bars, points and grid lines are
 * placed inside it with y growing upward. Results are worked out on each call, so edits to the
 * public fields show at once.
 */
#include "engine/ui/Charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::string FormatFixed(float v, int decimals) {
  if (!std::isfinite(v)) return "-";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 6), static_cast<double>(v));
  std::string s = buf;
  // At one decimal -0.04 prints as -0.0 and loses its sign, while -0.5 keeps it.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);  // -0.0 reads 0.0
  return s;
}

float Chart::ScaleStep() const {
  if (std::isfinite(step) && step > 0) return step;
  float largest = 0;
  for (float v : values)
    if (std::isfinite(v)) largest = std::max(largest, v);
  // At least one line, so the division below is never by zero.
  const float lines = static_cast<float>(std::max(1, gridLines));
  if (largest <= lines) return 1;
  // With 3 lines, a largest value of 7 gives a step of 3 and a top of 9.
  return std::ceil(largest / lines);
}

Rect Chart::PlotRect() const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return {};
  const Rect r = rt->GetRect();
  // Margins larger than the rectangle give an empty plot, not a negative size.
  return {r.x + axisWidth, r.y + labelHeight, std::max(0.f, r.width - axisWidth), std::max(0.f, r.height - labelHeight - topMargin)};
}

float Chart::ValueHeight(float v) const {
  if (!std::isfinite(v) || v <= 0) return 0;
  const float h = PlotRect().height;
  // Multiplied first, as the records panel's own sums do, so a value on a grid line lands on it exactly.
  return std::min(h, (v * h) / ScaleTop());
}

float Chart::GridLineY(int k) const {
  const Rect p = PlotRect();
  return p.y + p.height * static_cast<float>(k) / static_cast<float>(std::max(1, gridLines));
}

std::string Chart::GridCaption(int k) const {
  const float v = ScaleStep() * static_cast<float>(k);
  return v == std::floor(v) ? FormatFixed(v, 0) : FormatFixed(v, 1);
}

std::string Chart::ValueLabel(int i) const {
  if (valueDecimals < 0 || i < 0 || i >= static_cast<int>(values.size())) return {};
  return FormatFixed(values[i], valueDecimals);
}

std::string Chart::LabelOf(int i) const {
  return i >= 0 && i < static_cast<int>(labels.size()) ? labels[i] : std::string();
}

float Chart::SlotWidth() const {
  return values.empty() ? 0 : PlotRect().width / static_cast<float>(values.size());
}

// The half centres it in the slot: four values across 200 put the first 25 from the plot's left
// edge.
float Chart::SlotCenterX(int i) const { return PlotRect().x + SlotWidth() * (static_cast<float>(i) + 0.5f); }

Rect BarChart::BarRect(int i) const {
  if (i < 0 || i >= static_cast<int>(values.size())) return {};
  // A fraction of 1 makes neighbouring bars touch; larger ones are cut to that.
  const float w = SlotWidth() * std::clamp(barFraction, 0.f, 1.f);
  return {SlotCenterX(i) - w / 2, PlotRect().y, w, ValueHeight(values[i])};
}

Vec2 LineChart::PointAt(int i) const {
  if (i < 0 || i >= static_cast<int>(values.size())) return {};
  return {SlotCenterX(i), PlotRect().y + ValueHeight(values[i])};
}

}  // namespace engine
