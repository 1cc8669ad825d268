/*
 * Runs a dropdown's selection and its open list from keys and clicks. While the list is open,
 * arrow keys move only the highlighted row, and Space or Return commits it as the value. While it
 * is closed, Up and Down change the value directly.
 */
#include "engine/ui/Dropdown.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Dropdown::SetValueWithoutNotify(int v) {
  if (options.empty()) {
    value_ = 0;
    return;
  }
  value_ = v < 0 ? 0 : (v >= static_cast<int>(options.size()) ? static_cast<int>(options.size()) - 1 : v);
}

void Dropdown::SetValue(int v) {
  const int before = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping, so Down on the last option raises no event.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::Show() {
  if (interactable && !options.empty()) {
    expanded_ = true;
    highlighted_ = value_;
  }
}

bool Dropdown::OnKey(const std::string& key, bool, bool control) {
  if (control || !interactable || options.empty()) return false;
  const int last = static_cast<int>(options.size()) - 1;
  if (!expanded_) {
    if (key == "Space" || key == "Return") Show();
    else if (key == "Up") SetValue(value_ - 1);
    else if (key == "Down") SetValue(value_ + 1);
    else return false;
    return true;
  }
  if (key == "Up") highlighted_ = highlighted_ > 0 ? highlighted_ - 1 : 0;
  else if (key == "Down") highlighted_ = highlighted_ < last ? highlighted_ + 1 : last;
  else if (key == "Home") highlighted_ = 0;
  else if (key == "End") highlighted_ = last;
  else if (key == "Space" || key == "Return") {
    // Hidden first, so listeners of the change run after the list has closed.
    Hide();
    SetValue(highlighted_);
  } else if (key == "Escape") {
    Hide();
  } else {
    // Tab closes the list but is reported as unused, so the caller can still act on it.
    if (key == "Tab") Hide();
    return false;
  }
  return true;
}

std::string Dropdown::CaptionText() const {
  return value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_] : std::string();
}

Rect Dropdown::ItemRect(int i) const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  const Rect r = rt ? rt->GetRect() : Rect{};
  // Rows hang below the box at its own size: with y 100 and height 20, row 0 starts at 80 and row
  // 1 at 60.
  return {r.x, r.y - (i + 1) * r.height, r.width, r.height};
}

int Dropdown::ItemAt(Vec2 p) const {
  if (!expanded_) return -1;
  for (int i = 0; i < static_cast<int>(options.size()); ++i)
    if (ItemRect(i).Contains(p)) return i;
  return -1;
}

void Dropdown::OnPointerClick() {
  if (expanded_) Hide();
  else Show();
}

}  // namespace engine
