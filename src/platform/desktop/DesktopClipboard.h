#pragma once
// The desktop session's clipboard, as seen from a widget of ours.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace platform {

void SetClipboardText(GtkWidget* widget, const std::string& text);
// The session answers later on the main loop; an empty or non-text clipboard answers "".
void RequestClipboardText(GtkWidget* widget, std::function<void(const std::string&)> done);

}  // namespace platform
