#pragma once
// A choice among texts; a click opens the option list below it, a click on an option chooses it.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  Event<int> onValueChanged;

  int Value() const { return value_; }
  // Sets the value (clamped to the options) and reports a change.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  bool IsExpanded() const { return expanded_; }
  void Show();
  void Hide() { expanded_ = false; }
  // Rectangle of option i in the open list, in canvas units.
  Rect ItemRect(int i) const;
  // The option under p in the open list, or -1.
  int ItemAt(Vec2 canvasPoint) const;
  std::string CaptionText() const;

  void OnPointerClick() override;

 private:
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace engine
