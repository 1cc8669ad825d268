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


}  // namespace platform
