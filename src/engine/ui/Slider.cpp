/*
 * Keeps a number within a range and maps it to and from a position along the track. Pointer and
 * key input both go through SetValue, which clamps first and reports only a real change. The range
 * may run backwards, with minValue above maxValue.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamp(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Rounding could leave the range: with 0 to 3.6, 3.6 rounds to 4 and is brought back to 3. The
  // inner choice keeps the clamp's bounds in order.
  return wholeNumbers ? std::clamp(std::round(v), std::ceil(lo), std::floor(hi) < std::ceil(lo) ? std::ceil(lo) : std::floor(hi)) : v;
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

void Slider::SetValue(float v) {
  const float before = value_;
  SetValueWithoutNotify(v);
  if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
  const float range = maxValue - minValue;
  if (!(std::fabs(range) > 0)) return 0;
  // Clamped again because the range fields can change after the value was set. From 10 down to 0,
  // value 2.5 gives 0.75.
  return std::clamp((Clamp(value_) - minValue) / range, 0.f, 1.f);
}

Rect Slider::TrackRect() const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return {};
  const Rect r = rt->GetRect();
  // A slider 200 by 20 gets a track 180 wide; the half width limit keeps the track from going
  // negative.
  const float inset = std::min(r.height / 2, r.width / 2);
  return {r.x + inset, r.y, r.width - 2 * inset, r.height};
}

void Slider::SetFromPoint(Vec2 p) {
  const Rect t = TrackRect();
  const float f = t.width > 0 ? std::clamp((p.x - t.x) / t.width, 0.f, 1.f) : 0;
  SetValue(minValue + f * (maxValue - minValue));
}

void Slider::OnPointerDownAt(Vec2 p, bool) {
  if (interactable) SetFromPoint(p);
}

void Slider::OnPointerDrag(Vec2 p) {
  if (interactable) SetFromPoint(p);
}

bool Slider::OnKey(const std::string& key, bool, bool control) {
  if (control || !interactable) return false;
  const float step = keyStep > 0 ? keyStep : wholeNumbers ? 1 : std::fabs(maxValue - minValue) / 10;
  if (key == "Left" || key == "Down") SetValue(value_ - step);
  else if (key == "Right" || key == "Up") SetValue(value_ + step);
  else if (key == "Home") SetValue(std::min(minValue, maxValue));
  else if (key == "End") SetValue(std::max(minValue, maxValue));
  else return false;
  return true;
}

}  // namespace engine
