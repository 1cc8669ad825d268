#include "platform/webview/WebViewModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RecordingShell.h"
#include "platform/desktop/NativeViewFactory.h"

namespace {
using platform::webview::WebViewModule;

struct ModuleFixture : ::testing::Test {
  std::unique_ptr<WebViewModule> Module(const std::string& path) {
    return std::make_unique<WebViewModule>(shell, factory, [](const std::string&) { return nullptr; },
                                           [this](bool error, const std::string& text) {
                                             (error ? errors : infos).push_back(text);
                                           },
                                           path);
  }
  static bool WebKitInProcess() {
    void* h = dlopen("libwebkitgtk-6.0.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }
  engine::RecordingShell shell;
  platform::NativeViewFactory factory;
  std::vector<std::string> errors, infos;
};

TEST_F(ModuleFixture, TheModuleIsOpenedAtTheFirstViewAndNotBefore) {
  auto module = Module(BX_WEBVIEW_MODULE_FILE);
  EXPECT_FALSE(module->Loaded());
  EXPECT_FALSE(WebKitInProcess()) << "nothing of WebKit before a view is asked for";
  EXPECT_TRUE(factory.Has(WebViewModule::kUnavailableKind));
  EXPECT_FALSE(factory.Has("webview"));
  module->SetJavaScriptEnabled(true);
  auto view = module->Create("feed");
  ASSERT_TRUE(view);
  EXPECT_TRUE(module->Loaded());
  EXPECT_TRUE(WebKitInProcess());
  EXPECT_TRUE(factory.Has("webview")) << "the module's views come through the shell's native-view factory";
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(module->Create("feed"), nullptr) << "the backend's own rules hold: one view per id";
  view->Destroy();
}

TEST_F(ModuleFixture, AModuleThatCannotBeLoadedGivesViewsThatSayWhy) {
  for (const std::string path : {"/nonexistent/brevantix-webview.so", "/etc/hostname", "libm.so.6"}) {
    errors.clear();
    shell.nativeViews.clear();
    auto module = Module(path);
    auto view = module->Create("feed");
    ASSERT_TRUE(view) << path << ": the app gets a view, not a null to trip on";
    EXPECT_TRUE(module->Failed()) << path;
    ASSERT_EQ(errors.size(), 1u) << path;
    EXPECT_NE(errors[0].find("could not be loaded"), std::string::npos) << errors[0];
    bool initialised = false;
    view->OnInitialized([&](platform::webview::WebView&) { initialised = true; });
    view->Init(false);
    EXPECT_FALSE(initialised) << path << ": at the next frame, as a real view, so a handler set after Init runs";
    module->Poll();
    EXPECT_TRUE(initialised) << path;
    view->SetSize(0, 180, 720, 540);
    view->LoadUrl("https://example.org/");
    bool shown = false;
    view->Show(false, 0, [&](bool ok) { shown = ok; });
    ASSERT_EQ(shell.nativeViews.count("feed"), 1u) << path;
    EXPECT_EQ(shell.nativeViews["feed"].kind, WebViewModule::kUnavailableKind) << "its place shows the message";
    EXPECT_TRUE(shell.nativeViews["feed"].visible);
    EXPECT_TRUE(shown);
    platform::webview::ScriptResult result{true, "", ""};
    view->EvaluateJavaScript("1", [&](const platform::webview::ScriptResult& r) { result = r; });
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("could not be loaded"), std::string::npos);
    auto second = module->Create("other");
    EXPECT_TRUE(second);
    EXPECT_EQ(errors.size(), 1u) << path << ": said once, not tried again for every view";
    view->Destroy();
    EXPECT_EQ(shell.nativeViews.count("feed"), 0u);
  }
}

}  // namespace
