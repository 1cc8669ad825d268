#pragma once
// Controls the pointer can press: the shared colour-block state, buttons and toggles.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

struct ColorBlock {
  Color normal{1, 1, 1, 1};
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };
  bool interactable = true;
  ColorBlock colors;

  State CurrentState() const;
  // The tint the renderer multiplies into this object's Image.
  Color CurrentColor() const;
  bool IsHovered() const { return hovered_; }
  bool IsPressed() const { return pressed_; }

  // Called by the event system.
  virtual void OnPointerDown() {}
  virtual void OnPointerClick() {}

 private:
  friend class UIEventSystem;
  bool hovered_ = false;
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  Event<> onClick;
  void OnPointerClick() override;
  // Presses the button as a click would (used by tests and keyboard activation); false when not interactable.
  bool Click();
};

class Toggle : public Selectable {
 public:
  bool isOn = false;
  Event<bool> onValueChanged;
  void SetIsOn(bool on);
  void OnPointerClick() override;
};

}  // namespace engine
