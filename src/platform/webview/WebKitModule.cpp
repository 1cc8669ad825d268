// The entry of the web view module (brevantix-webview.so): the desktop program opens it when its first web
// view is asked for, so WebKitGTK and JavaScriptCore are not loaded, or relocated, at start-up.
#include "platform/webview/WebKitWebView.h"
#include "platform/webview/WebViewModule.h"

extern "C" __attribute__((visibility("default"))) platform::webview::WebViewHost* bx_webview_module_host(
    const platform::webview::WebViewModuleSeam* seam) {
  if (!seam || seam->version != platform::webview::WebViewModuleSeam::kVersion) return nullptr;
  return new platform::webview::WebKitWebViewHost(*seam->shell, *seam->factory, seam->widgetOf, seam->log);
}

extern "C" __attribute__((visibility("default"))) void bx_webview_module_poll(platform::webview::WebViewHost* host) {
  static_cast<platform::webview::WebKitWebViewHost*>(host)->Poll();
}
