#pragma once
// Controls the pointer can press: the shared colour-block state, buttons and toggles.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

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

  // Whether Tab and Shift+Tab stop here.
  bool tabStop = true;

  // Called by the event system. Points are in canvas units.
  virtual void OnPointerDown() {}
  virtual void OnPointerDownAt(Vec2 /*canvasPoint*/, bool /*shift*/) { OnPointerDown(); }
  // The pointer moved while pressed on this control.
  virtual void OnPointerDrag(Vec2 /*canvasPoint*/) {}
  virtual void OnPointerClick() {}
  // A key while this control has the keyboard focus; true when it used the key.
  virtual bool OnKey(const std::string& /*key*/, bool /*shift*/, bool /*control*/) { return false; }
  // Whether a click gives this control the keyboard focus. Buttons and toggles do not, so that a game's
  // Space or Return never presses a button the mouse happened to use.
  virtual bool TakesFocusOnClick() const { return false; }
  // The keyboard focus arrived here by Tab.
  virtual void OnKeyboardFocus() {}
  // The keyboard focus left.
  virtual void OnKeyboardBlur() {}
  bool HasKeyboardFocus() const { return keyboardFocus_; }
  void HashVisible(VisibleHash& h) const override {
    h << interactable << colors.normal << colors.highlighted << colors.pressed << colors.disabled << hovered_
      << pressed_ << keyboardFocus_;
  }

 private:
  friend class UIEventSystem;
  bool hovered_ = false;
  bool pressed_ = false;
  bool keyboardFocus_ = false;
};

class Button : public Selectable {
 public:
  Event<> onClick;
  void OnPointerClick() override;
  // Space and Return press it.
  bool OnKey(const std::string& key, bool shift, bool control) override;
  // Presses the button as a click would (used by tests and keyboard activation); false when not interactable.
  bool Click();
  // Escape presses it while it is in the top layer (a Back, Close or Later button), unless a control used the key.
  bool cancel = false;
};

class Toggle : public Selectable {
 public:
  bool isOn = false;
  Event<bool> onValueChanged;
  void HashVisible(VisibleHash& h) const override {
    Selectable::HashVisible(h);
    h << isOn;
  }
  void SetIsOn(bool on);
  void OnPointerClick() override;
  // Space and Return flip it.
  bool OnKey(const std::string& key, bool shift, bool control) override;
};

}  // namespace engine
