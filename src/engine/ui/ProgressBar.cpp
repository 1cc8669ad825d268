/*
 * Turns a value between two limits into a fraction from 0 to 1 and cuts the filled part of the
 * object's rectangle from it.
 */
#include "engine/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float ProgressBar::Fraction() const {
  const float range = maxValue - minValue;
  // An empty or non-finite range cannot be divided by, so it gives 0. The limits may be reversed:
  // from 100 to 0, value 25 gives -75 / -100 = 0.75.
  if (!std::isfinite(value) || !(std::fabs(range) > 0) || !std::isfinite(range)) return 0;
  return std::clamp((value - minValue) / range, 0.f, 1.f);
}

Rect ProgressBar::FillRect() const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return {};
  const Rect r = rt->GetRect();
  const float f = Fraction();
  switch (direction) {
    case Direction::LeftToRight: return {r.x, r.y, r.width * f, r.height};
    case Direction::RightToLeft: return {r.x + r.width * (1 - f), r.y, r.width * f, r.height};
    case Direction::BottomToTop: return {r.x, r.y, r.width, r.height * f};
    case Direction::TopToBottom: return {r.x, r.y + r.height * (1 - f), r.width, r.height * f};
  }
  return {};
}

}  // namespace engine
