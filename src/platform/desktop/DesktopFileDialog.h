#pragma once
// The desktop's own save dialog (GtkFileChooserNative, through the portal where the session has one).
#include <functional>
#include <string>

typedef struct _GtkWindow GtkWindow;

namespace platform {

// Opens a modal dialog over parent for a folder or a file (with suggestedName); done gets the local path chosen,
// or "" when cancelled, once, on the main loop.
void ChooseSavePath(GtkWindow* parent, const std::string& title, const std::string& suggestedName, bool folder,
                    std::function<void(const std::string&)> done);

}  // namespace platform
