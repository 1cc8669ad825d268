#pragma once
// The window's input for the engine: pointer, touch and scroll from the drawing area, keys from the window
// (before GTK's own focus handling), and text from the input method, whose commits wait for the next tick.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/InputEvent.h"

namespace Gtk {
class DrawingArea;
class EventControllerKey;
class Window;
}  // namespace Gtk

namespace engine {
class Scene;
}

namespace platform {

class DesktopInput {
 public:
  // scene: where input goes (may return null between runs); onInput: told of every event that may change
  // what the screen shows.
  DesktopInput(std::function<engine::Scene*()> scene, std::function<void()> onInput);
  ~DesktopInput();
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  void Attach(Gtk::Window& window, Gtk::DrawingArea& area);
  // Around the engine's tick: text committed since the last tick goes in before it, a composition reported
  // after that text goes in after it, and then the input method follows the focused field.
  void BeforeTick(engine::Scene& scene);
  void AfterTick(engine::Scene& scene);
  // The window gained or lost the desktop's focus.
  void OnActiveChanged(bool active);
  void Detach();

 private:
  void Inject(engine::PointerEvent::Type type, double x, double y, int button);
  void AddPointerControllers();
  void AddKeyController();
  bool OnKey(Gtk::EventControllerKey* controller, guint keyval, bool down);
  void CreateInputMethod();
  void OnPreedit(const std::string& text);
  void UpdateInputMethod(engine::Scene& scene);

  std::function<engine::Scene*()> scene_;
  std::function<void()> onInput_;
  Gtk::Window* window_ = nullptr;
  Gtk::DrawingArea* area_ = nullptr;

  GtkIMContext* im_ = nullptr;
  bool imActive_ = false;
  std::vector<std::string> pendingCommits_;
  std::optional<std::string> preeditAfterCommit_;

  std::set<std::string> heldKeys_;
  bool dragging_ = false;
  double dragX_ = 0, dragY_ = 0;
  int dragButton_ = 0;
  double pointerX_ = 0, pointerY_ = 0;
};

}  // namespace platform
