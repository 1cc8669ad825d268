#include "platform/webview/WebKitWebView.h"

#include <gtkmm/box.h>
#include <gtkmm/widget.h>
#include <webkit/webkit.h>

#include <cstdlib>
#include <vector>

#include "platform/desktop/NativeViewFactory.h"

namespace platform::webview {

namespace {

// Travels through WebKit as the callback's user data. The weak pointer lets a late result find out
// that its view was released or freed without touching the view itself.
struct ScriptCall {
  std::weak_ptr<bool> alive;
  WebView::ScriptDone done;
  bool async = false;
};

// Takes ownership of the record, so it is freed whether or not the caller is told. The finish
// function has to match the one that started the call, which is what async records.
void ScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
  GError* error = nullptr;
  JSCValue* value = call->async
                        ? webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error)
                        : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  ScriptResult r;
  if (value) {
    r.ok = true;
    // Undefined counts as success with value left as it was. Other results arrive as JSON, so 1+1
    // gives 2 and a string keeps its quotes.
    if (!jsc_value_is_undefined(value)) {
      char* json = jsc_value_to_json(value, 0);
      if (json) r.value = json;
      g_free(json);
    }
    g_object_unref(value);
  } else {
    r.error = error ? error->message : "the script gave no result";
  }
  if (error) g_error_free(error);
  // Both tests are needed: the pointer is gone once the view is freed, while the flag turns false
  // when a view is released but its object lives on. In either case done is dropped.
  auto alive = call->alive.lock();
  if (alive && *alive && call->done) call->done(r);
}

// Takes the widget out of the slot that holds it, if any.
void Unseat(GtkWidget* w) {
  // A box has to remove its child itself to keep its own bookkeeping right. The widget survives
  // this because the view holds a reference.
  GtkWidget* parent = gtk_widget_get_parent(w);
  if (parent && GTK_IS_BOX(parent)) gtk_box_remove(GTK_BOX(parent), w);
  else if (parent) gtk_widget_unparent(w);
}

}  // namespace

std::string WebKitWebViewHost::DataFolder() {
  return std::string(g_get_user_cache_dir()) + "/brevantix/webview";
}

WebKitWebViewHost::WebKitWebViewHost(engine::Shell& shell, NativeViewFactory& factory, WidgetOf widgetOf, LogFn log)
    : shell_(shell), factory_(factory), widgetOf_(std::move(widgetOf)), log_(std::move(log)) {
  // The shell owns the slot; the web view's widget, owned here, sits in it while both live.
  factory_.Register("webview", [this](const std::string& id) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>();
    box->set_hexpand(true);
    box->set_vexpand(true);
    if (auto it = views_.find(id); it != views_.end() && it->second->widget_) {
      gtk_widget_set_hexpand(GTK_WIDGET(it->second->widget_), TRUE);
      gtk_widget_set_vexpand(GTK_WIDGET(it->second->widget_), TRUE);
      Unseat(GTK_WIDGET(it->second->widget_));
      gtk_box_append(box->gobj(), GTK_WIDGET(it->second->widget_));
    }
    return box;
  });
  if (const char* off = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"); off && *off)
    Log(false, "web view: WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set: web pages run without WebKit's sandbox");
}

WebKitWebViewHost::~WebKitWebViewHost() {
  factory_.Register("webview", [](const std::string&) { return std::unique_ptr<Gtk::Widget>(); });
  // Views outliving their host keep no pointer into it.
  auto views = std::move(views_);
  views_.clear();
  for (auto& [id, view] : views) view->Release();
  if (session_) g_object_unref(session_);
}

void WebKitWebViewHost::Log(bool error, const std::string& text) const {
  if (log_) log_(error, text);
}

// The caller owns the view and the map only points at it. A taken id gives null, so the result
// must be checked. The id becomes free again when the view is destroyed or deleted.
std::unique_ptr<WebView> WebKitWebViewHost::Create(const std::string& id) {
  if (views_.count(id)) {
    Log(true, "web view: a view named " + id + " exists already");
    return nullptr;
  }
  auto view = std::make_unique<WebKitView>(id, *this, JavaScriptEnabled());
  views_[id] = view.get();
  return view;
}

void WebKitWebViewHost::Poll() {
  // Ids are gathered first because ending initialisation runs application code that may create or
  // remove views, which must not happen during a walk over the map.
  std::vector<std::string> ids;
  for (auto& [id, view] : views_)
    if (view->initAsked_ && !view->widget_) ids.push_back(id);
  for (auto& id : ids) {
    auto it = views_.find(id);  // an earlier view's ready handler may have destroyed this one
    if (it == views_.end()) continue;
    it->second->CreateWidget();
    // Without a display CreateWidget leaves the widget null, and the view is picked up again on
    // the next Poll.
    if (it->second->widget_) it->second->FinishInitialization();
  }
  // Comes last so that a size requested during initialisation can already have made the slot. A
  // widget whose slot has gone has no parent and is seated again here.
  for (auto& [id, view] : views_)
    if (view->widget_ && !gtk_widget_get_parent(GTK_WIDGET(view->widget_))) Seat(id, *view);
}

void WebKitWebViewHost::Seat(const std::string& id, WebKitView& view) {
  auto* box = widgetOf_ ? dynamic_cast<Gtk::Box*>(widgetOf_(id)) : nullptr;
  if (!box) return;  // not placed yet, or the window is not open: a later Poll
  gtk_widget_set_hexpand(GTK_WIDGET(view.widget_), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view.widget_), TRUE);
  gtk_box_append(box->gobj(), GTK_WIDGET(view.widget_));
}

WebKitView::WebKitView(std::string id, WebKitWebViewHost& host, bool javaScript)
    : WebView(std::move(id)), host_(&host), javaScript_(javaScript) {}

// After Destroy both steps are already done, and Release finds nothing left to do.
WebKitView::~WebKitView() {
  if (!Destroyed() && host_) host_->shell_.RemoveNativeView(Id());
  Release();
}

// Ends the view's ties to WebKit and the host, and may be called repeatedly because each pointer
// is cleared once handled. The alive flag goes down first, so scripts cancelled next do not report
// to their callers.
void WebKitView::Release() {
  *alive_ = false;
  if (cancellable_) {
    g_cancellable_cancel(G_CANCELLABLE(cancellable_));
    g_object_unref(cancellable_);
    cancellable_ = nullptr;
  }
  if (widget_) {
    // The handlers carry this as their data, so they are disconnected before closing the widget
    // can emit anything more.
    g_signal_handlers_disconnect_by_data(widget_, this);
    Unseat(GTK_WIDGET(widget_));
    webkit_web_view_try_close(WEBKIT_WEB_VIEW(widget_));
    g_object_unref(widget_);
    widget_ = nullptr;
  }
  if (host_) {
    // Erases the entry only if it is this view's own.
    auto it = host_->views_.find(Id());
    if (it != host_->views_.end() && it->second == this) host_->views_.erase(it);
    host_ = nullptr;
  }
}

// Creating the widget is left to Poll, which looks for this flag.
void WebKitView::DoInit(bool) { initAsked_ = true; }

void WebKitView::DoSetUserAgent(const std::string& userAgent) {
  // Kept as well as applied, since the agent may be set before the widget exists. CreateWidget
  // then puts it into the settings.
  userAgent_ = userAgent;
  if (widget_) webkit_settings_set_user_agent(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget_)), userAgent.c_str());
}

void WebKitView::DoSetSupportMultipleWindows(bool on) { multipleWindows_ = on; }

// Only the shell's slot is placed. The widget fills it through its expand flags.
void WebKitView::DoSetSize(int x, int y, int width, int height) {
  if (host_) host_->shell_.PlaceNativeView(Id(), "webview", {x, y, width, height});
}

void WebKitView::DoLoadUrl(const std::string& url) {
  if (!IsAllowedAddress(url)) {
    if (host_) host_->Log(true, "web view: refused to load " + url + ": only http and https pages are shown");
    return;
  }
  // Reset here and set again by OnLoadChanged, so Loaded refers to the last address requested
  // through LoadUrl. A navigation started by the page does not reset it.
  loaded_ = false;
  if (widget_) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(widget_), url.c_str());
}

// Fade and duration are ignored and the change is immediate. The callback gets false once the view
// has lost its host.
void WebKitView::DoSetVisible(bool visible, bool, float, ShowDone done) {
  if (host_) host_->shell_.ShowNativeView(Id(), visible);
  if (done) done(host_ != nullptr);
}

void WebKitView::DoEvaluateJavaScript(const std::string& script, ScriptDone done) {
  if (!widget_) {
    if (done) done({false, "", "the web view is gone"});
    return;
  }
  // The new ScriptCall belongs to ScriptFinished from here on, and the cancellable lets Release
  // stop the script.
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget_), script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, G_CANCELLABLE(cancellable_), ScriptFinished,
                                      new ScriptCall{alive_, std::move(done), false});
}

// Unlike EvaluateJavaScript this is not kept until the view is ready but fails at once. The text
// is a function body, so it needs a return to give a value: "return 2" yields 2.
void WebKitView::CallAsyncFunction(const std::string& body, ScriptDone done) {
  if (!widget_ || Destroyed()) {
    if (done) done({false, "", "the web view is not ready"});
    return;
  }
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(widget_), body.c_str(),
                                                 static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
                                                 G_CANCELLABLE(cancellable_), ScriptFinished,
                                                 new ScriptCall{alive_, std::move(done), true});
}

void WebKitView::DoDestroy() {
  // Must precede Release, which clears host_.
  if (host_) host_->shell_.RemoveNativeView(Id());
  Release();
}

void WebKitView::CreateWidget() {
  if (widget_ || !host_) return;
  if (!gtk_is_initialized()) return;  // no display yet: a later Poll
  // The first widget creates the session and later ones share it, so cookies and cache are common
  // to the host's views.
  if (!host_->session_) {
    const std::string base = WebKitWebViewHost::DataFolder();
    host_->session_ = webkit_network_session_new((base + "/data").c_str(), (base + "/cache").c_str());
  }
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, javaScript_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_top_navigation_to_data_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (!userAgent_.empty()) webkit_settings_set_user_agent(settings, userAgent_.c_str());
  // The network session can only be given at construction, hence g_object_new with properties.
  GtkWidget* w = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", host_->session_, "settings",
                                         settings, nullptr));
  g_object_unref(settings);
  // Turns the floating reference into one the view owns, so the widget outlives its removal from a
  // slot. Release gives it back.
  g_object_ref_sink(w);
  widget_ = w;
  cancellable_ = g_cancellable_new();
  // The header declares the handlers with plain void* and int, so these captureless lambdas adapt
  // them to the signatures GTK calls. The last argument is the data by which Release disconnects
  // them.
  g_signal_connect(w, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer self) {
                     OnLoadChanged(v, static_cast<int>(e), self);
                   }),
                   this);
  g_signal_connect(w, "create", G_CALLBACK(+[](WebKitWebView* v, WebKitNavigationAction* a, gpointer self) {
                     return static_cast<GtkWidget*>(OnCreate(v, a, self));
                   }),
                   this);
  g_signal_connect(w, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer self) {
                     return static_cast<gboolean>(OnDecidePolicy(v, d, static_cast<int>(t), self));
                   }),
                   this);
  g_signal_connect(w, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason r, gpointer self) {
                     OnProcessTerminated(v, static_cast<int>(r), self);
                   }),
                   this);
}

void WebKitView::OnLoadChanged(void*, int event, void* self) {
  // WebKit also ends a failed load with this event, so loaded_ says the load is over, not that it
  // succeeded.
  if (event == WEBKIT_LOAD_FINISHED) static_cast<WebKitView*>(self)->loaded_ = true;
}

void* WebKitView::OnCreate(void* view, void* action, void* self) {
  auto* me = static_cast<WebKitView*>(self);
  WebKitURIRequest* request = webkit_navigation_action_get_request(static_cast<WebKitNavigationAction*>(action));
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // A page never opens a window: with multiple windows on, the address opens here instead.
  if (uri && me->multipleWindows_ && IsAllowedAddress(uri)) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  // Null tells WebKit that no new view was made for the request.
  return nullptr;
}

// TRUE means the decision was made here, FALSE leaves it to WebKit, which by default goes ahead.
// Response decisions are passed on untouched.
int WebKitView::OnDecidePolicy(void* view, void* decision, int type, void* self) {
  auto* me = static_cast<WebKitView*>(self);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const std::string uri = request && webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  // Checked before the new-window case so both kinds obey the same rule. A mailto: link or a
  // missing address is ignored and logged.
  if (!IsAllowedAddress(uri)) {
    webkit_policy_decision_ignore(static_cast<WebKitPolicyDecision*>(decision));
    if (me->host_) me->host_->Log(false, "web view: the page asked for " + uri + "; only web pages are opened");
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The new window is turned down in either case. With multiple windows off, the link simply
    // does nothing.
    webkit_policy_decision_ignore(static_cast<WebKitPolicyDecision*>(decision));
    if (me->multipleWindows_) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
    return TRUE;
  }
  return FALSE;
}

void WebKitView::OnProcessTerminated(void*, int reason, void* self) {
  auto* me = static_cast<WebKitView*>(self);
  // An end requested through WebKit's API is no failure, so it leaves no message.
  if (!me->host_ || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const std::string why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "went over its memory limit" : "crashed";
  // A later failure replaces the earlier text, and nothing here clears it or reloads the page.
  me->host_->lastFailure_ =
      "web view: the page's process " + why +
      ". If this happens at once on every start, WebKit's sandbox (bubblewrap) cannot start here: allow "
      "unprivileged user namespaces (for example sysctl kernel.unprivileged_userns_clone=1, or the container's "
      "seccomp or AppArmor profile); only if you accept pages running unconfined, start the app with "
      "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1";
  me->host_->Log(true, me->host_->lastFailure_);
}

}  // namespace platform::webview
