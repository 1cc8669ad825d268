#pragma once
// Routes pointer, key and text events to UI controls by hit-testing rectangles in drawing order (later drawn is
// on top). Owned by the scene; the shell only forwards raw events.
//
// Keyboard: one control at a time has the keyboard focus. Tab and Shift+Tab move it through the usable
// controls in drawing order; the focused control takes the keys it knows (Space/Return on buttons and
// toggles, arrows in drop-downs and sliders, editing keys in fields). The modifiers are read from the held
// keys "Shift" and "Control", which the shell reports like any other key.
//
// Layers: an object that takes the pointer over the whole screen (a page's or popup's backdrop) hides what was
// drawn before it, from the pointer and from the keyboard alike: Tab visits only the top layer, the controls
// drawn after the last such backdrop, and Escape presses the top layer's cancel button.
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/WeakRef.h"

namespace engine {

class Scene;
class GameObject;
class Selectable;
class InputField;
class Dropdown;
class ScrollList;
class NativeViewSlot;

class UIEventSystem {
 public:
  explicit UIEventSystem(Scene& scene) : scene_(scene) {}
  void HandlePointer(const PointerEvent& e);
  void HandleKey(const KeyEvent& e);
  void HandleText(const std::string& utf8);
  void SetPreedit(const std::string& utf8);
  // The topmost raycast target under the pixel, or nullptr.
  GameObject* HitTest(Vec2 screenPx) const;
  // The field being edited, or nullptr.
  InputField* Focused() const;
  // Whether a text control wants keyboard text (the shell enables the input method then).
  bool WantsText() const { return Focused() != nullptr; }
  // The control with the keyboard focus, or nullptr.
  Selectable* KeyboardFocus() const;
  // Gives s (or nobody) the keyboard focus; byKeyboard also shows the focus ring and lets a field select all.
  void SetKeyboardFocus(Selectable* s, bool byKeyboard = true);
  // Tab (forwards) or Shift+Tab.
  void MoveFocus(bool backwards);
  // Whether the focus ring is drawn: the focus came from the keyboard, not from a click.
  bool FocusVisible() const { return focusVisible_ && KeyboardFocus() != nullptr; }
  // The controls Tab visits, in order: the usable tab stops of the top layer.
  std::vector<Selectable*> FocusOrder() const;
  // The backdrop the top layer lies on (the last drawn object taking the pointer over the whole screen), or
  // nullptr when nothing covers the screen.
  GameObject* TopLayerBackdrop() const;
  // Whether o is drawn in the top layer (after its backdrop).
  bool InTopLayer(const GameObject& o) const;
  // Native-view slots are brought in line with their layout at the start of every frame, active or not.
  void TrackNativeView(NativeViewSlot* slot);
  void SyncNativeViews();
  // UI objects in drawing order (tree order, canvases by sortingOrder); the renderer uses the same order.
  std::vector<GameObject*> DrawOrder() const;

 private:
  Selectable* SelectableAt(Vec2 px) const;
  // The objects of the top layer in drawing order, its backdrop first.
  std::vector<GameObject*> TopLayer() const;
  // Presses the top layer's cancel button; false when it has none.
  bool PressCancel();
  Scene& scene_;
  WeakRef<Selectable> pressed_, hovered_;
  WeakRef<Selectable> focus_;
  bool focusVisible_ = false;
  WeakRef<ScrollList> dragging_;
  Vec2 downAt_, lastAt_;
  bool dragMoved_ = false;
  std::vector<WeakRef<NativeViewSlot>> nativeViews_;
  bool nativeHook_ = false;
};

}  // namespace engine
