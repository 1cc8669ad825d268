// The desktop shell's way into the WebKit host, kept apart so the web view module needs none of the shell.
#include "platform/desktop/DesktopShell.h"
#include "platform/webview/WebKitWebView.h"

namespace platform::webview {

WebKitWebViewHost::WebKitWebViewHost(DesktopShell& shell, LogFn log)
    : WebKitWebViewHost(shell, shell.NativeViews(), [&shell](const std::string& id) { return shell.NativeViewWidget(id); },
                        std::move(log)) {}

}  // namespace platform::webview
