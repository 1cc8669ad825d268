#include "platform/desktop/DesktopClipboard.h"

#include <gtk/gtk.h>

#include <memory>

namespace platform {

void SetClipboardText(GtkWidget* widget, const std::string& text) {
  gdk_clipboard_set_text(gtk_widget_get_clipboard(widget), text.c_str());
}

void RequestClipboardText(GtkWidget* widget, std::function<void(const std::string&)> done) {
  auto* pending = new std::function<void(const std::string&)>(std::move(done));
  gdk_clipboard_read_text_async(
      gtk_widget_get_clipboard(widget), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(const std::string&)>> answer(
            static_cast<std::function<void(const std::string&)>*>(data));
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
        const std::string value = text ? text : "";
        g_free(text);
        (*answer)(value);
      },
      pending);
}

}  // namespace platform
