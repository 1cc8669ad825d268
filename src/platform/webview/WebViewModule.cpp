#include "platform/webview/WebViewModule.h"

#include <dlfcn.h>
#include <gtkmm/label.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/desktop/DesktopShell.h"
#include "platform/desktop/NativeViewFactory.h"

#ifndef BX_WEBVIEW_MODULE_DIR
#define BX_WEBVIEW_MODULE_DIR "/usr/lib/brevantix"
#endif

namespace platform::webview {
namespace {
constexpr const char* kModuleName = "brevantix-webview.so";

}  // namespace

// Stands where a web view would be when the module could not be loaded: it initialises (at the next Poll, as a
// real view does), takes its place and shows the reason there; pages and scripts fail with that reason.
class WebViewModule::UnavailableView : public WebView {
 public:
  UnavailableView(std::string id, engine::Shell& shell, std::string why)
      : WebView(std::move(id)), shell_(shell), why_(std::move(why)) {}
  ~UnavailableView() override {
    *alive_ = false;
    if (!Destroyed()) shell_.RemoveNativeView(Id());
  }
  bool initAsked = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  void Finish() {
    initAsked = false;
    FinishInitialization();
  }

 protected:
  void DoInit(bool) override { initAsked = true; }
  void DoSetUserAgent(const std::string&) override {}
  void DoSetSupportMultipleWindows(bool) override {}
  void DoSetSize(int x, int y, int width, int height) override {
    shell_.PlaceNativeView(Id(), WebViewModule::kUnavailableKind, {x, y, width, height});
  }
  void DoLoadUrl(const std::string&) override {}
  void DoSetVisible(bool visible, bool, float, ShowDone done) override {
    shell_.ShowNativeView(Id(), visible);
    if (done) done(true);
  }
  void DoEvaluateJavaScript(const std::string&, ScriptDone done) override {
    if (done) done({false, "", why_});
  }
  void DoDestroy() override { shell_.RemoveNativeView(Id()); }

 private:
  engine::Shell& shell_;
  std::string why_;
};

WebViewModule::WebViewModule(engine::Shell& shell, NativeViewFactory& factory,
                             std::function<Gtk::Widget*(const std::string&)> widgetOf, LogFn log, std::string path)
    : shell_(shell), factory_(factory), widgetOf_(std::move(widgetOf)), log_(std::move(log)), path_(std::move(path)) {
  factory_.Register(kUnavailableKind, [](const std::string&) -> std::unique_ptr<Gtk::Widget> {
    auto label = std::make_unique<Gtk::Label>();
    // Light and large: it sits over the app's dark video screen.
    label->set_markup(std::string("<span foreground='#e8eaed' size='x-large'>") + kUnavailableText + "</span>");
    label->set_wrap(true);
    label->set_justify(Gtk::Justification::CENTER);
    label->set_hexpand(true);
    label->set_vexpand(true);
    return label;
  });
}

WebViewModule::WebViewModule(DesktopShell& shell, LogFn log)
    : WebViewModule(shell, shell.NativeViews(), [&shell](const std::string& id) { return shell.NativeViewWidget(id); },
                    std::move(log)) {}

// The module stays loaded to the end: its views and their callbacks live in its code.
WebViewModule::~WebViewModule() { delete host_; }

std::vector<std::string> WebViewModule::Candidates() {
  std::vector<std::string> out;
  if (const char* env = std::getenv("BX_WEBVIEW_MODULE"); env && *env) return {env};
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) out.push_back((exe.parent_path() / kModuleName).string());
  out.push_back(std::string(BX_WEBVIEW_MODULE_DIR) + "/" + kModuleName);
  return out;
}

bool WebViewModule::Load() {
  if (host_) return true;
  if (failed_) return false;
  const std::vector<std::string> places = path_.empty() ? Candidates() : std::vector<std::string>{path_};
  std::string why;
  for (const std::string& place : places) {
    if (path_.empty() && places.size() > 1 && !std::filesystem::exists(place)) {
      why += (why.empty() ? "" : "; ") + place + ": not there";
      continue;
    }
    void* h = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = dlerror();
      why += (why.empty() ? "" : "; ") + std::string(e ? e : place + ": could not be opened");
      continue;
    }
    using Make = WebViewHost* (*)(const WebViewModuleSeam*);
    auto make = reinterpret_cast<Make>(dlsym(h, "bx_webview_module_host"));
    poll_ = reinterpret_cast<void (*)(WebViewHost*)>(dlsym(h, "bx_webview_module_poll"));
    WebViewModuleSeam seam;
    seam.shell = &shell_;
    seam.factory = &factory_;
    seam.widgetOf = widgetOf_;
    seam.log = log_;
    host_ = make && poll_ ? make(&seam) : nullptr;
    if (!host_) {
      why += (why.empty() ? "" : "; ") + place + ": not a web view module of this program";
      poll_ = nullptr;
      continue;  // kept open: dlclose of a half-used module is not worth the risk
    }
    handle_ = h;
    if (log_) log_(false, "web view: module loaded from " + place);
    return true;
  }
  failed_ = true;
  failure_ = why.empty() ? "no place to look for it" : why;
  if (log_) log_(true, "web view: the web view module could not be loaded (" + failure_ + "); pages cannot be shown");
  return false;
}

std::unique_ptr<WebView> WebViewModule::Create(const std::string& id) {
  if (!Load()) {
    auto view = std::make_unique<UnavailableView>(id, shell_, "the web view module could not be loaded: " + failure_);
    standIns_.push_back({view.get(), view->alive_});
    return view;
  }
  host_->SetJavaScriptEnabled(JavaScriptEnabled());
  return host_->Create(id);
}

void WebViewModule::Poll() {
  if (host_ && poll_) poll_(host_);
  auto standIns = std::move(standIns_);
  standIns_.clear();
  for (auto& [view, alive] : standIns) {
    if (alive.expired() || !*alive.lock()) continue;
    if (view->initAsked) view->Finish();
    if (auto still = alive.lock(); still && *still) standIns_.push_back({view, alive});
  }
}

}  // namespace platform::webview
