#pragma once
// A choice among texts; a click opens the option list below it, a click on an option chooses it. From the
// keyboard: Up/Down step the choice, Space/Return open the list, then Up/Down move through it, Space/Return
// choose and Escape closes.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/VisibleHash.h"

namespace engine {

class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  Event<int> onValueChanged;
  void HashVisible(VisibleHash& h) const override {
    Selectable::HashVisible(h);
    h << options << value_ << expanded_ << highlighted_;
  }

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

  // The option the keyboard is on in the open list.
  int Highlighted() const { return highlighted_; }

  void OnPointerClick() override;
  bool OnKey(const std::string& key, bool shift, bool control) override;
  bool TakesFocusOnClick() const override { return true; }
  void OnKeyboardBlur() override { Hide(); }

 private:
  int value_ = 0;
  bool expanded_ = false;
  int highlighted_ = 0;
};

}  // namespace engine
