#pragma once
// A bar filled in proportion to a value between minValue and maxValue, with an optional caption on it.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

namespace engine {

class ProgressBar : public Component {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  Direction direction = Direction::LeftToRight;
  Color fillColor = Color::Rgb(66, 133, 244);
  Color trackColor = Color::Rgb(218, 220, 224);
  std::string caption;  // drawn centred on the bar ("42%", "3 / 10"); empty for none
  void HashVisible(VisibleHash& h) const override {
    h << minValue << maxValue << value << direction << fillColor << trackColor << caption;
  }

  // 0..1; values outside the range (or not numbers) are held at its ends.
  float Fraction() const;
  // The filled part of the bar's rectangle, in canvas units.
  Rect FillRect() const;
};

}  // namespace engine
