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
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::Show() {
  if (interactable && !options.empty()) expanded_ = true;
}

std::string Dropdown::CaptionText() const {
  return value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_] : std::string();
}

Rect Dropdown::ItemRect(int i) const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  const Rect r = rt ? rt->GetRect() : Rect{};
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
