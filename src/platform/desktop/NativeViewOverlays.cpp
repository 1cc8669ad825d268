#include "platform/desktop/NativeViewOverlays.h"

#include <gtkmm/overlay.h>

#include <algorithm>

#include "engine/Log.h"

namespace platform {

NativeViewOverlays::~NativeViewOverlays() { Detach(); }

void NativeViewOverlays::Attach(Gtk::Overlay& overlay, engine::Log* log) {
  overlay_ = &overlay;
  for (auto& [id, view] : views_) Realise(id, view, log);
}

void NativeViewOverlays::Detach() {
  for (auto& [id, view] : views_) Unrealise(view);
  overlay_ = nullptr;
}

void NativeViewOverlays::Realise(const std::string& id, View& v, engine::Log* log) {
  if (!overlay_) return;
  if (!v.widget) {
    v.widget = factory_.Make(v.kind, id);
    if (!v.widget) {
      if (!v.unknownKindLogged && log)
        log->Warning("native view '" + id + "': no view of kind '" + v.kind + "' can be made here");
      v.unknownKindLogged = true;
      return;
    }
    v.widget->set_halign(Gtk::Align::START);
    v.widget->set_valign(Gtk::Align::START);
    overlay_->add_overlay(*v.widget);
  }
  const engine::NativeViewRect& r = v.rect;
  const bool sized = r.width > 0 && r.height > 0;
  if (sized) {
    v.widget->set_margin_start(std::max(0, r.x));
    v.widget->set_margin_top(std::max(0, r.y));
    // A rect reaching left of or above the window keeps its right and bottom edges where they were asked.
    v.widget->set_size_request(std::max(1, r.width + std::min(0, r.x)), std::max(1, r.height + std::min(0, r.y)));
  }
  v.widget->set_visible(v.visible && sized);
}

void NativeViewOverlays::Unrealise(View& v) {
  if (!v.widget) return;
  if (overlay_ && v.widget->get_parent() == overlay_) overlay_->remove_overlay(*v.widget);
  v.widget.reset();
}

void NativeViewOverlays::Place(const std::string& id, const std::string& kind, engine::NativeViewRect rect,
                               engine::Log* log) {
  auto& v = views_[id];
  if (v.widget && v.kind != kind) Unrealise(v);
  if (v.kind != kind) v.unknownKindLogged = false;
  v.kind = kind;
  v.rect = rect;
  Realise(id, v, log);
}

void NativeViewOverlays::Show(const std::string& id, bool visible, engine::Log* log) {
  auto it = views_.find(id);
  if (it == views_.end()) return;
  it->second.visible = visible;
  Realise(id, it->second, log);
}

void NativeViewOverlays::Remove(const std::string& id) {
  auto it = views_.find(id);
  if (it == views_.end()) return;
  Unrealise(it->second);
  views_.erase(it);
}

Gtk::Widget* NativeViewOverlays::Widget(const std::string& id) {
  auto it = views_.find(id);
  return it != views_.end() ? it->second.widget.get() : nullptr;
}

bool NativeViewOverlays::AnyShown() const {
  for (const auto& [id, v] : views_)
    if (v.widget && v.widget->get_visible()) return true;
  return false;
}

bool NativeViewOverlays::PlaceWidget(Gtk::Widget& widget, int x, int y, int width, int height) {
  if (!overlay_) return false;
  if (widget.get_parent() != overlay_) overlay_->add_overlay(widget);
  widget.set_halign(Gtk::Align::START);
  widget.set_valign(Gtk::Align::START);
  widget.set_margin_start(std::max(0, x));
  widget.set_margin_top(std::max(0, y));
  widget.set_size_request(std::max(1, width), std::max(1, height));
  return true;
}

void NativeViewOverlays::RemoveWidget(Gtk::Widget& widget) {
  if (overlay_ && widget.get_parent() == overlay_) overlay_->remove_overlay(widget);
}

}  // namespace platform
