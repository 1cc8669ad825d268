#include "platform/desktop/DesktopFileDialog.h"

#include <gtk/gtk.h>

#include <memory>

namespace platform {

namespace {
struct Pending {
  std::function<void(const std::string&)> done;
};
}  // namespace

void ChooseSavePath(GtkWindow* parent, const std::string& title, const std::string& suggestedName, bool folder,
                    std::function<void(const std::string&)> done) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), parent, folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_SAVE, nullptr,
      nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (!folder && !suggestedName.empty())
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggestedName.c_str());
  auto* pending = new Pending{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, int response, gpointer data) {
                     std::unique_ptr<Pending> p(static_cast<Pending*>(data));
                     std::string path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(d))) {
                         if (char* local = g_file_get_path(file)) {
                           path = local;
                           g_free(local);
                         }
                         g_object_unref(file);
                       }
                     }
                     g_object_unref(d);
                     p->done(path);
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace platform
