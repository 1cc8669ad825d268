#pragma once
// A value between minValue and maxValue chosen by dragging a handle along a track, or by the arrow keys
// (Left/Down less, Right/Up more, Home/End the ends) while it has the keyboard focus.
#include "engine/ui/Selectable.h"
#include "engine/VisibleHash.h"

namespace engine {

class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  float keyStep = 0;  // one arrow key; 0: 1 for whole numbers, else a tenth of the range
  Color fillColor = Color::Rgb(66, 133, 244);
  Color trackColor = Color::Rgb(218, 220, 224);
  Event<float> onValueChanged;
  void HashVisible(VisibleHash& h) const override {
    Selectable::HashVisible(h);
    h << minValue << maxValue << fillColor << trackColor << value_;
  }

  float Value() const { return value_; }
  // Clamps to the range (and rounds for whole numbers); reports a change.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0 at minValue, 1 at maxValue (0 for an empty range).
  float NormalizedValue() const;
  // Where the handle's centre runs: the rectangle less the handle's radius (half its height) at both ends.
  Rect TrackRect() const;

  void OnPointerDownAt(Vec2 canvasPoint, bool shift) override;
  void OnPointerDrag(Vec2 canvasPoint) override;
  bool OnKey(const std::string& key, bool shift, bool control) override;
  bool TakesFocusOnClick() const override { return true; }

 private:
  float Clamp(float v) const;
  void SetFromPoint(Vec2 p);
  float value_ = 0;
};

}  // namespace engine
