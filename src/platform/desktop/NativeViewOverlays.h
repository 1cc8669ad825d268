#pragma once
// The native views placed by the engine (and the shell's overlay slot), shown over the drawing area at pixel
// rects. Views placed before the window exists are made once it does.
#include <map>
#include <memory>
#include <string>

#include "engine/Shell.h"
#include "platform/desktop/NativeViewFactory.h"

namespace Gtk {
class Overlay;
class Widget;
}  // namespace Gtk

namespace engine {
class Log;
}

namespace platform {

class NativeViewOverlays {
 public:
  ~NativeViewOverlays();
  NativeViewFactory& Factory() { return factory_; }

  // The window's overlay appears (every placed view is made) or goes (every view's widget is dropped).
  void Attach(Gtk::Overlay& overlay, engine::Log* log);
  void Detach();
  bool Attached() const { return overlay_ != nullptr; }

  void Place(const std::string& id, const std::string& kind, engine::NativeViewRect rect, engine::Log* log);
  void Show(const std::string& id, bool visible, engine::Log* log);
  void Remove(const std::string& id);
  Gtk::Widget* Widget(const std::string& id);
  // Whether any view shows over the frame.
  bool AnyShown() const;

  // The overlay slot for widgets of the shell's users.
  bool PlaceWidget(Gtk::Widget& widget, int x, int y, int width, int height);
  void RemoveWidget(Gtk::Widget& widget);

 private:
  struct View {
    std::string kind;
    engine::NativeViewRect rect;
    bool visible = false;
    bool unknownKindLogged = false;
    std::unique_ptr<Gtk::Widget> widget;
  };
  void Realise(const std::string& id, View& v, engine::Log* log);
  void Unrealise(View& v);

  NativeViewFactory factory_;
  std::map<std::string, View> views_;
  Gtk::Overlay* overlay_ = nullptr;
};

}  // namespace platform
