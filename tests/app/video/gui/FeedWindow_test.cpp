/*
 * Runs the DouYin grip screen in a real GTK window with a real WebKit view, and checks that
 * squeezes page and like the local feed and that the page cannot navigate elsewhere. Each test is
 * a list of steps, an action and a condition to wait for, which RunSteps works through while the
 * window and the scene keep running. Values go from the Squeezer through slot 1's decoder to the
 * screen, which injects keys into the page. The page's own state, read back by script, and pixels
 * from window pictures show the effect. The tests are skipped when no GUI session is available.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <nlohmann/json.hpp>

#include "GuiSession.h"
#include "GuiSteps.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceSingletons.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/ScoreTestWorld.h"
#include "app/video/DouYinGrip.h"
#include "app/video/LocalFeedPage.h"
#include "app/video/TT_VideoPlayer.h"
#include "app/video/VideoTemplates.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/TemplateRegistry.h"
#include "engine/ui/Selectable.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/webview/WebKitWebView.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds one GUI session for the whole test program: googletest calls SetUp before the first test
// and TearDown after the last. The fixtures read the static session, which is null outside that
// span.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { session = std::make_unique<guitest::GuiSession>(); }
  void TearDown() override { session.reset(); }
  static inline std::unique_ptr<guitest::GuiSession> session;
};
// Registration has to happen before RUN_ALL_TESTS, so it is done while this variable is
// initialised. googletest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Feeds slot 1's listener one scripted grip value per frame, as a device notifying every frame would.
class Squeezer : public engine::Component {
 public:
  std::deque<int> values;
  void Update() override {
    // With nothing queued the listener is not called at all, so the grip sends no values rather
    // than zeros.
    if (values.empty()) return;
    const int v = values.front();
    values.pop_front();
    BleDeviceControll::GetInstance().decice_1.dataMode.receiveFun(v);
  }
  // Appends, so several calls build one sequence: Add(1, 3) then Add(0, 22) plays a short squeeze
  // over 25 frames.
  void Add(int value, int frames) { values.insert(values.end(), static_cast<size_t>(frames), value); }
};

struct RGB {
  int r = 0, g = 0, b = 0;
};

// The window as the screen shows it, web view included, written as a PNG, with the pixel at (x, y); false when
// the toolkit had no picture at this moment (ask again on a later frame).
bool SnapshotWindow(Gtk::Window& window, const std::string& file, int x, int y, RGB& px) {
  GtkWidget* w = GTK_WIDGET(window.gobj());
  const int width = gtk_widget_get_width(w), height = gtk_widget_get_height(w);
  // The paintable draws whatever the widget shows at the moment, without needing a screenshot from
  // the desktop.
  GdkPaintable* paintable = gtk_widget_paintable_new(w);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  // This call uses up the snapshot, so it is not released separately. It gives null when nothing
  // was drawn, and then no file is written and px keeps its old value.
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (node) {
    // The renderer belongs to the window and is only borrowed, while the texture and the node are
    // owned here and released below.
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(w));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
    gdk_texture_save_to_png(texture, file.c_str());
    std::vector<guchar> data(static_cast<size_t>(width) * height * 4);
    gdk_texture_download(texture, data.data(), static_cast<gsize>(width) * 4);
    // Four bytes per pixel, row by row. At (360, 450) in a window 720 wide the offset is (450 *
    // 720 + 360) * 4 = 1297440. The caller must keep x and y inside the window, as the index is
    // used unchecked.
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;  // cairo ARGB32 in memory: B G R A
    px = {data[at + 2], data[at + 1], data[at]};
    g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return node != nullptr;
}

// Builds the app's scene over a desktop shell and a WebKit host, with uploads going to a scripted
// transport. The tests set `screen` once they have opened it, and View and AskState do nothing
// useful before that.
class FeedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here also skips the test body, but TearDown still runs, so it has to cope with the
    // pointers being empty.
    if (!GuiEnvironment::session || !GuiEnvironment::session->Ready())
      GTEST_SKIP() << (GuiEnvironment::session ? GuiEnvironment::session->Why() : "no session");
    log.Capture();
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    PW_Score::gameType = "DouYin";
    PW_Score::sportType = "HandGrip";
    settings.Set("device", "scripted");
    // Selects the built-in feed page, so the test needs no network and knows the page's colours
    // and state.
    settings.Set("videoFeed", "local");
    // The outbox goes into the session's home folder, which keeps the records away from a real
    // user's data.
    outbox = std::filesystem::path(GuiEnvironment::session->Home()) / "outbox.json";
    settings.Set("outboxFile", outbox.string());
    platform::DesktopOptions o;
    o.title = "Brevantix feed test";
    o.appId = "org.brevantix.FeedTest";
    o.width = 720;
    o.height = 720;
    shell = std::make_unique<platform::DesktopShell>(o);
    // The host works on the shell's window, so the shell must exist first and outlive it. Its
    // messages go to the captured log, where the tests look for them.
    views = std::make_unique<platform::webview::WebKitWebViewHost>(
        *shell, [this](bool error, const std::string& text) { error ? log.Error(text) : log.Info(text); });
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, shell.get()});
    scene->SetScreenSize(720, 720);
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::webview::WebViewHost>(views.get());
    scene->services().Set<UploadTransport>(&transport);
    // Once per frame the web view's requests and answers are moved along. Without it the view
    // would not get ready.
    scene->AddFrameHook([v = views.get()] { v->Poll(); });
    video::RegisterTemplates(scene->templates());
    // The slot is made to look like a connected hand grip before a screen opens, so the scripted
    // values are decoded as squeezes.
    auto& slot = BleDeviceControll::GetInstance().decice_1;
    slot.State = E_BleDeviceState::Connected;
    slot.dataMode.gameMode = "HandGrip";
    squeezer = &scene->CreateObject("Squeezer").AddComponent<Squeezer>();
  }
  void TearDown() override {
    // Taken down in reverse order of creation: the scene's screens use the views, and the views
    // use the shell. The explicit reset matters too, because `transport` is declared after `scene`
    // and would otherwise be destroyed before it.
    scene.reset();
    views.reset();
    shell.reset();
    DeviceSingletons::Reset();
  }
  // Null until the screen, its player and the player's view all exist, so a step can call this on
  // each frame while it waits.
  platform::webview::WebKitView* View() {
    auto* p = screen ? screen->paly : nullptr;
    return p && p->webview ? dynamic_cast<platform::webview::WebKitView*>(p->webview.get()) : nullptr;
  }
  // Asks the page for its state once; `state` holds the latest answer.
  void AskState() {
    // At most one question is under way at a time. Steps call this on each frame, and without the
    // flag the unanswered scripts would pile up.
    if (asking_ || !View()) return;
    asking_ = true;
    View()->EvaluateJavaScript(LocalFeedPage::kStateScript, [this](const platform::webview::ScriptResult& r) {
      asking_ = false;
      if (!r.ok) return;
      // Parsing with exceptions off gives a discarded value for bad text. That is neither a string
      // nor an object, so the last good state is kept.
      auto j = nlohmann::json::parse(r.value, nullptr, false);
      // The script's value is the JSON text as a string.
      if (j.is_string()) j = nlohmann::json::parse(j.get<std::string>(), nullptr, false);
      if (j.is_object()) state = j;
    });
  }
  // Milliseconds from `since` until the page has been laid out and painted twice after loading.
  guitest::Step FirstPaint(const char* what, Clock::time_point* since, double* ms) {
    // Shared, because the step holding this lambda is copied into the list. A plain flag would be
    // separate in each copy.
    auto asked = std::make_shared<bool>(false);
    return {what, nullptr, [this, asked, since, ms] {
              auto* v = View();
              // A web view that failed will not paint, so the wait ends here and the test decides
              // later what to do about it.
              if (!views->LastFailure().empty()) return true;
              if (!v || !v->Loaded()) return false;
              if (!*asked) {
                *asked = true;
                // The second animation callback can run only in a frame after the first, so the
                // promise resolves once a frame with the page has gone through. The script is sent
                // a single time and the step then waits for ms to leave 0.
                v->CallAsyncFunction(
                    "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;",
                    [since, ms](const platform::webview::ScriptResult& r) {
                      if (r.ok) *ms = std::chrono::duration<double, std::milli>(Clock::now() - *since).count();
                    });
              }
              return *ms > 0;
            }};
  }

  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<platform::DesktopShell> shell;
  std::unique_ptr<platform::webview::WebKitWebViewHost> views;
  std::unique_ptr<engine::Scene> scene;
  Squeezer* squeezer = nullptr;
  DouYinGrip* screen = nullptr;
  nlohmann::json state;
  bool asking_ = false;
  ScriptedTransport transport;
  std::filesystem::path outbox;
};

TEST_F(FeedWindow, SqueezesPageAndLikeTheLocalFeedInTheRealWebView) {
  Clock::time_point opened, reloaded;
  double coldMs = 0, warmMs = 0;
  RGB first, after;
  std::vector<int> counts;
  // Without the variable the pictures go into the session's home folder.
  const char* keep = std::getenv("BX_FEED_SHOTS");  // a folder to keep the window's pictures in
  const std::string shots = keep ? keep : (GuiEnvironment::session->Home() / "feed").string();
  std::filesystem::create_directories(shots);
  // The view's middle: below the band of 720 / 720 x 180 = 180 pixels.
  const int px = 360, py = 180 + (720 - 180) / 2;
  std::vector<guitest::Step> steps{
      {"open the feed screen",
       [&] {
         opened = Clock::now();
         engine::GameObject* o = scene->Instantiate("DouYin");
         screen = o ? o->GetComponent<DouYinGrip>() : nullptr;
       },
       [&] { return screen != nullptr; }},
      FirstPaint("first paint of the local feed", &opened, &coldMs),
      {"the page answers", nullptr,
       [&] {
         AskState();
         return !views->LastFailure().empty() || state.contains("index");
       }},
      // The window shows a web view's new content a few frames after the page drew it: looked at until it does,
      // or for 300 frames.
      {"look at the first video", nullptr,
       [&, tries = 0]() mutable {
         // First waits for a picture that can be taken, then for the expected colour. Frames
         // without a picture do not add to tries, because the && stops before it. The limit lets
         // the run go on and fail at the colour check below instead of waiting forever.
         return SnapshotWindow(*shell->Window(), shots + "/first.png", px, py, first) && (first.r > 150 || ++tries > 300);
       }},
      {"squeeze: short, short, short then long, long",
       [&] {
         // Queues the words ".", ".", ".-" and "-". The 22 zeros end each of the first two, while
         // the 3 zeros later on keep the short and the long squeeze together as one word.
         for (int i = 0; i < 2; ++i) {
           squeezer->Add(1, 3);
           squeezer->Add(0, 22);
         }
         squeezer->Add(1, 3);
         squeezer->Add(0, 3);
         squeezer->Add(1, 45);
         squeezer->Add(0, 2);
         squeezer->Add(1, 45);
         squeezer->Add(0, 2);
       },
       [&] { return squeezer->values.empty(); }},
      {"the page saw the four keys", nullptr,
       [&] {
         // The squeezes are all sent by now, but the page handles the keys in its own process, so
         // its state is asked for until four have arrived.
         AskState();
         return state.contains("keys") && state["keys"].size() >= 4;
       }},
      {"look at the video now shown", nullptr,
       [&, tries = 0]() mutable {
         // The wait is for blue this time. Two steps forward and one back leave the second video
         // showing.
         return SnapshotWindow(*shell->Window(), shots + "/after.png", px, py, after) && (after.b > 150 || ++tries > 300);
       }},
      {"reload", [&] {
         // The clock starts before the load is requested, so the measured time includes the
         // loading.
         reloaded = Clock::now();
         View()->LoadUrl(screen->paly->LoadedUrl());
       },
       nullptr},
      FirstPaint("first paint after a reload", &reloaded, &warmMs),
      {"show the exit button and press it twice",
       [&] {
         // Copied before the exit is pressed, so the checks after the run do not depend on the
         // screen still being there.
         counts = {screen->dy_sport, screen->dy_play, screen->dy_hart};
         // Holding the reply keeps the first upload open during the second click, which is the
         // case being tested: one play must not give two records.
         transport.holdReplies = true;
         screen->OnReadExit();
         screen->exitButton->Click();
         screen->exitButton->Click();  // while the upload is under way
         transport.Release();
       },
       [&] { return !transport.sent.empty() && !screen->UploadPending(); }},
  };
  const int status = guitest::RunSteps(*shell, *scene, std::move(steps));
  EXPECT_EQ(status, 0);
  if (!views->LastFailure().empty()) GTEST_SKIP() << views->LastFailure();
  ASSERT_TRUE(state.contains("keys")) << "the page never answered";
  EXPECT_EQ(state["keys"], nlohmann::json::array({"ArrowDown", "ArrowDown", "KeyZ", "ArrowUp"}));
  // The index goes 0, 1, 2 for the two ArrowDown keys and back to 1 for ArrowUp. The key for ".-"
  // likes a video without moving.
  EXPECT_EQ(state["index"], 1) << "two videos on, one back";
  EXPECT_EQ(state["likes"], 1);
  EXPECT_EQ(counts, (std::vector<int>{5, 1, 1})) << "squeezes 1 + 1 + 2 + 1, videos, likes";
  // The page's first video is red (#c0392b), its second blue (#2980b9): the view is placed and painted.
  EXPECT_GT(first.r, 150) << first.r << "," << first.g << "," << first.b;
  EXPECT_LT(first.b, 100);
  EXPECT_GT(after.b, 150) << after.r << "," << after.g << "," << after.b;
  EXPECT_LT(after.r, 100);
  ASSERT_EQ(transport.sent.size(), 1u) << "one play, one record";
  const auto record = nlohmann::json::parse(transport.sent[0].body);
  EXPECT_EQ(record["gameType"], "DouYin");
  EXPECT_EQ(record["sportData"], 5);
  EXPECT_EQ(record["gameData"], 1);
  // The times are stored with the test result and printed, but no limit is checked.
  RecordProperty("first_paint_ms", std::to_string(coldMs));
  RecordProperty("reload_paint_ms", std::to_string(warmMs));
  std::printf("web view first paint of the local feed: %.0f ms (a reload, same run: %.0f ms, ratio %.2f)\n", coldMs,
              warmMs, warmMs > 0 ? coldMs / warmMs : 0.0);
}

}  // namespace

namespace {

// The page may not leave the web: navigations to files and other schemes are refused and it stays where it is.
TEST_F(FeedWindow, APageCannotNavigateToFilesOrOtherSchemes) {
  std::string where;
  bool asked = false;
  // Counts the frames of the step that waits before the address is read. Navigations are decided
  // after the script has returned, so reading the address at once could miss one that went
  // through.
  int frames = 0;
  // Runs a script and keeps its result in `where`. The flag stays true until the answer comes, and
  // the steps wait for that. The navigation scripts end in "1", a plain result, and the last
  // question replaces it with the address.
  auto ask = [&](const std::string& script) {
    asked = true;
    View()->EvaluateJavaScript(script, [&](const platform::webview::ScriptResult& r) {
      asked = false;
      if (r.ok) where = r.value;
    });
  };
  std::vector<guitest::Step> steps{
      {"open the feed screen",
       [&] {
         engine::GameObject* o = scene->Instantiate("DouYin");
         screen = o ? o->GetComponent<DouYinGrip>() : nullptr;
       },
       [&] { return screen != nullptr; }},
      {"the page answers", nullptr,
       [&] {
         AskState();
         return !views->LastFailure().empty() || state.contains("index");
       }},
      {"the page asks for a file", [&] { ask("location.href = 'file:///etc/hostname'; 1"); }, [&] { return !asked; }},
      {"and for a data address", [&] { ask("location.href = 'data:text/html,<p>x</p>'; 1"); },
       [&] { return !asked; }},
      {"give the navigations time", nullptr, [&] { return ++frames > 30; }},
      {"where the page is now", [&] { ask("location.protocol + '//' + location.host + location.pathname"); },
       [&] { return !asked; }},
  };
  EXPECT_EQ(guitest::RunSteps(*shell, *scene, std::move(steps)), 0);
  if (!views->LastFailure().empty()) GTEST_SKIP() << views->LastFailure();
  // A script's string value comes back as JSON text, so the address is compared with quotes around
  // it.
  EXPECT_EQ(where, "\"" + screen->paly->LoadedUrl() + "\"") << "still on the feed";
  // WebKit itself keeps a web page from opening a file; a data address reaches the view's policy, which refuses it.
  bool dataRefused = false;
  for (auto& line : log.Captured())
    if (line.text.find("asked for data:") != std::string::npos) dataRefused = true;
  EXPECT_TRUE(dataRefused);
}

}  // namespace
