/*
 * Derives a control's tint from its flags and turns clicks and the Space and Return keys into one
 * action per control: a button's event or a toggle's flip.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"

namespace engine {

Selectable::State Selectable::CurrentState() const {
  if (!interactable) return State::Disabled;
  // Sliding off a held control shows Normal, and sliding back shows Pressed again.
  if (pressed_ && hovered_) return State::Pressed;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

Color Selectable::CurrentColor() const {
  switch (CurrentState()) {
    case State::Normal: return colors.normal;
    case State::Highlighted: return colors.highlighted;
    case State::Pressed: return colors.pressed;
    case State::Disabled: return colors.disabled;
  }
  return colors.normal;
}

void Button::OnPointerClick() { Click(); }

bool Button::Click() {
  if (!interactable || IsDestroying() || !gameObject().ActiveInHierarchy()) return false;
  onClick.Invoke();
  return true;
}

bool Button::OnKey(const std::string& key, bool, bool control) {
  if (control || (key != "Space" && key != "Return")) return false;
  // The key counts as used even when Click refuses.
  Click();
  return true;
}

bool Toggle::OnKey(const std::string& key, bool, bool control) {
  if (control || (key != "Space" && key != "Return")) return false;
  OnPointerClick();
  return true;
}

void Toggle::SetIsOn(bool on) {
  if (isOn == on) return;
  // Stored before the event, so listeners read the new state and setting the same value again ends
  // there.
  isOn = on;
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick() {
  if (interactable) SetIsOn(!isOn);
}

}  // namespace engine
