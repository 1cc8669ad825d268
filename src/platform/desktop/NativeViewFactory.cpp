/*
 * Keeps a map from view kind to maker function and builds widgets through it; the constructor puts
 * in the one built-in kind, a drawing area painted in a single colour.
 */
#include "platform/desktop/NativeViewFactory.h"

#include <gtkmm/drawingarea.h>

namespace platform {

NativeViewFactory::NativeViewFactory() {
  Register("test", [](const std::string& id) -> std::unique_ptr<Gtk::Widget> {
    auto area = std::make_unique<Gtk::DrawingArea>();
    area->set_name(id);
    area->set_draw_func([](const Cairo::RefPtr<Cairo::Context>& cr, int, int) {
      cr->set_source_rgb(kTestRgb[0] / 255.0, kTestRgb[1] / 255.0, kTestRgb[2] / 255.0);
      cr->paint();
    });
    return area;
  });
}

void NativeViewFactory::Register(const std::string& kind, Maker maker) { makers_[kind] = std::move(maker); }

std::unique_ptr<Gtk::Widget> NativeViewFactory::Make(const std::string& kind, const std::string& id) const {
  auto it = makers_.find(kind);
  // A kind registered with an empty function counts as unknown, since calling it would throw.
  if (it == makers_.end() || !it->second) return nullptr;
  return it->second(id);
}

}  // namespace platform
