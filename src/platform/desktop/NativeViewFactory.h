#pragma once
// Makes the widgets that native views of each kind show over the game surface ("test": a plain coloured
// widget; a web-view backend registers "webview"). The desktop shell owns one; backends register on it.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtkmm/widget.h>

namespace platform {

class NativeViewFactory {
 public:
  // Gets the view's id; returns nothing when it cannot make one (the shell logs it).
  using Maker = std::function<std::unique_ptr<Gtk::Widget>(const std::string& id)>;
  // The colour of a "test" view, so window tests can find it in a capture.
  static constexpr unsigned char kTestRgb[3] = {230, 40, 200};

  NativeViewFactory();
  // A later registration of the same kind replaces the earlier one. Inline, as a module loaded later (the web
  // view) registers on the program's factory.
  void Register(const std::string& kind, Maker maker) { makers_[kind] = std::move(maker); }
  bool Has(const std::string& kind) const { return makers_.count(kind) != 0; }
  std::unique_ptr<Gtk::Widget> Make(const std::string& kind, const std::string& id) const {
    auto it = makers_.find(kind);
    if (it == makers_.end() || !it->second) return nullptr;
    return it->second(id);
  }

 private:
  std::map<std::string, Maker> makers_;
};

}  // namespace platform
