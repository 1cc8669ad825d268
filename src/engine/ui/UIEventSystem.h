#pragma once
// Routes pointer, key and text events to UI controls by hit-testing rectangles in drawing order (later drawn is
// on top). Owned by the scene; the shell only forwards raw events.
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

class UIEventSystem {
 public:
  explicit UIEventSystem(Scene& scene) : scene_(scene) {}
  void HandlePointer(const PointerEvent& e);
  void HandleKey(const KeyEvent& e);
  void HandleText(const std::string& utf8);
  void SetPreedit(const std::string& utf8);
  // The topmost raycast target under the pixel, or nullptr.
  GameObject* HitTest(Vec2 screenPx) const;
  InputField* Focused() const { return focused_.Get(); }
  // Whether a text control wants keyboard text (the shell enables the input method then).
  bool WantsText() const { return focused_.Get() != nullptr; }
  // UI objects in drawing order (tree order, canvases by sortingOrder); the renderer uses the same order.
  std::vector<GameObject*> DrawOrder() const;

 private:
  Selectable* SelectableAt(Vec2 px) const;
  Scene& scene_;
  WeakRef<Selectable> pressed_, hovered_;
  WeakRef<InputField> focused_;
  WeakRef<ScrollList> dragging_;
  Vec2 downAt_, lastAt_;
  bool dragMoved_ = false;
};

}  // namespace engine
