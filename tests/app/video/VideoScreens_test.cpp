#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/device/BleDeviceControll.h"
#include "app/framework/score/PlayUpload.h"
#include "app/framework/score/ScoreTestWorld.h"
#include "app/upload/UploadOutbox.h"
#include "app/video/DouYinGrip.h"
#include "app/video/TT_VideoPlayer.h"
#include "app/video/TikTokGrip.h"
#include "app/video/VideoTemplates.h"
#include "engine/GameObject.h"
#include "engine/TemplateRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "platform/webview/RecordingWebView.h"

namespace {

// Registered under the menu's template name, so a test can tell that a screen went back to the
// menu by counting this component.
class GripMenuStandIn : public engine::Component {};

class VideoScreens : public ScoreTestWorld {
 public:
  // Gestures of one grip, as device values.
  void Short(int slot) {
    // Three values of 1 make a short squeeze. The 22 zeros after it are a pause long enough to end
    // the word, which is then ".".
    Values(slot, 1, 3);
    Values(slot, 0, 22);
  }
  void Long(int slot) {
    // 45 values of 1 count as a long squeeze. The word "-" is complete on release, so two zeros
    // are enough here.
    Values(slot, 1, 45);
    Values(slot, 0, 2);
  }
  void DoubleShort(int slot) {
    Values(slot, 1, 3);
    // A pause of only 3 zeros keeps the next squeeze in the same word, giving "..". With the 22
    // zeros of Short it would be two separate words.
    Values(slot, 0, 3);
    Values(slot, 1, 3);
    Values(slot, 0, 1);
  }
  void ShortLong(int slot) {
    Values(slot, 1, 3);
    Values(slot, 0, 3);
    // The second squeeze is held for 45 values, which turns the word into ".-". A single zero
    // completes it.
    Values(slot, 1, 45);
    Values(slot, 0, 1);
  }

 protected:
  void SetUp() override {
    ScoreTestWorld::SetUp();
    // The upload record takes its gameType and sportType from these statics. A test that opens the
    // other service and checks the record has to set gameType again.
    PW_Score::gameType = "TikTok";
    PW_Score::sportType = "HandGrip";
    host = std::make_unique<platform::webview::RecordingWebViewHost>(&shell);
    scene->services().Set<platform::webview::WebViewHost>(host.get());
    // The hook carries out the host's pending work once per frame. Without it the view would not
    // become ready and kept requests would stay queued.
    scene->AddFrameHook([h = host.get()] { h->Poll(); });
    scene->SetScreenSize(1080, 1920);
    auto& reg = scene->templates();
    // The menu template must be known before a screen exits, because the exit replaces the screen
    // with it.
    reg.Register("UIG_HandGrip", [](engine::GameObject& r) { r.AddComponent<GripMenuStandIn>(); });
    video::RegisterTemplates(reg);
    screens = &scene->CreateObject("Screens");
    ScriptSlot(1, "HandGrip", 0);
  }
  void TearDown() override {
    // The scene goes first: its frame hook holds a raw pointer to the host, and its screens own
    // views made by that host.
    scene.reset();
    host.reset();
    ScoreTestWorld::TearDown();
  }
  // Instantiates the template under the "Screens" object and returns its screen component. The
  // reference is valid only until that object is destroyed.
  template <class Screen>
  Screen& Open(const std::string& name) {
    engine::GameObject* o = scene->Instantiate(name, screens);
    EXPECT_NE(o, nullptr);
    auto* s = o->GetComponent<Screen>();
    EXPECT_NE(s, nullptr);
    return *s;
  }
  BleDataMode_t& Slot(int n) {
    return n == 1 ? BleDeviceControll::GetInstance().decice_1.dataMode : BleDeviceControll::GetInstance().decice_2.dataMode;
  }
  // Device values as the slot's decoder reports them, one per call.
  void Values(int slot, int value, int n) {
    for (int i = 0; i < n; ++i) Slot(slot).receiveFun(value);
  }
  // The view made last, so a test that opens several screens in turn looks at the newest page.
  platform::webview::RecordingWebView& View() { return *host->Last(); }
  // The key names of the scripts the page got, in order.
  std::vector<std::string> KeysInjected() {
    std::vector<std::string> keys;
    for (auto& s : View().scripts) {
      const auto at = s.find("key: '");
      // The marker "key: '" is 6 characters long, so the name starts at + 6 and runs to the next
      // "',". For "key: 'ArrowDown'," found at 0 the closing quote is at 15, and 15 - 0 - 6 = 9
      // characters are taken.
      keys.push_back(s.substr(at + 6, s.find("',", at) - at - 6));
    }
    return keys;
  }

  std::unique_ptr<platform::webview::RecordingWebViewHost> host;
  engine::GameObject* screens = nullptr;
};

TEST_F(VideoScreens, PlayerSetsUpTheViewAndRunsEarlyRequestsInOrderOnceReady) {
  auto& s = Open<TikTokGrip>("TikTok");
  ASSERT_NE(s.paly, nullptr);
  auto& v = View();
  EXPECT_TRUE(v.javaScript) << "JavaScript is switched on before the view is made";
  // Before the first tick only these two calls have reached the view. The requests of the ready
  // handler follow on the tick below.
  EXPECT_EQ(v.calls, (std::vector<std::string>{"init", std::string("agent ") + TT_VideoPlayer::kUserAgent}));
  s.paly->OnSendKeyPress("ArrowDown");  // before the view is ready: kept
  EXPECT_EQ(v.scripts.size(), 0u);
  scene->Tick(0.01);
  // The kept key press first, in the order asked; then the ready handler's requests. 1080 wide: a band of 270
  // pixels at the top.
  EXPECT_EQ(v.calls, (std::vector<std::string>{"init", std::string("agent ") + TT_VideoPlayer::kUserAgent,
                                               "script", "windows 1", "size 0,270,1080,1650",
                                               "load https://www.tiktok.com/foryou", "show"}));
  // The shell keeps native views by the view's id. Checking its entry shows that the size call
  // moved the real placement, not just the recorded text.
  const auto& placed = shell.nativeViews.at(v.Id());
  EXPECT_EQ(placed.kind, "webview");
  EXPECT_EQ(placed.rect, (engine::NativeViewRect{0, 270, 1080, 1650}));
  EXPECT_TRUE(placed.visible);
}

TEST_F(VideoScreens, AResizedWindowKeepsThePageBelowTheBand) {
  Open<DouYinGrip>("DouYin");
  scene->Tick(0.01);
  // The band is a quarter of the width: 720 / 4 = 180, which leaves 1280 - 180 = 1100 for the
  // page.
  scene->SetScreenSize(720, 1280);
  scene->Tick(0.01);
  EXPECT_EQ(View().calls.back(), "size 0,180,720,1100");
  EXPECT_EQ(shell.nativeViews.at(View().Id()).rect, (engine::NativeViewRect{0, 180, 720, 1100}));
  const size_t calls = View().calls.size();
  scene->Tick(0.01);
  EXPECT_EQ(View().calls.size(), calls) << "placed again only when the size changes";
}

// Host and path are read from the settings each time FeedUrl is called, with the service's public
// address as the default. The simulated device switches to the local feed, but an explicit
// videoFeed value wins over the device.
TEST_F(VideoScreens, FeedAddressesComeFromTheSettings) {
  EXPECT_EQ(video::FeedUrl(&settings, "TikTok"), "https://www.tiktok.com/foryou");
  settings.Set("tiktokHost", "feed.example");
  settings.Set("tiktokPath", "/x");
  settings.Set("douyinHost", "dy.example");
  EXPECT_EQ(video::FeedUrl(&settings, "TikTok"), "https://feed.example/x");
  // Only the host was set for DouYin, so the path stays at its default "/".
  EXPECT_EQ(video::FeedUrl(&settings, "DouYin"), "https://dy.example/");
  settings.Set("device", "sim");
  EXPECT_EQ(video::FeedUrl(&settings, "TikTok"), "local") << "the simulated device shows the development feed";
  settings.Set("videoFeed", "service");
  EXPECT_EQ(video::FeedUrl(&settings, "TikTok"), "https://feed.example/x");
  // Refusal returns the reason a value is not accepted, or an empty string when it is fine. A path
  // needs its leading slash and a host may not contain a space, while a host with a port is
  // accepted.
  EXPECT_TRUE(Settings::Refusal("tiktokPath", "foryou").size() > 0);
  EXPECT_TRUE(Settings::Refusal("tiktokHost", "a b").size() > 0);
  EXPECT_EQ(Settings::Refusal("tiktokHost", "127.0.0.1:8080"), "");
  EXPECT_TRUE(Settings::IsKnownKey("douyinPath"));
}

TEST_F(VideoScreens, TikTokListensOnlyAfterOneSecond) {
  auto& s = Open<TikTokGrip>("TikTok");
  scene->Tick(0.01);
  EXPECT_FALSE(Slot(1).receiveFun.IsSet());
  // Nobody listens yet, so these values are lost rather than kept for later: the count of 1
  // further down comes from the second Short alone.
  Short(1);
  EXPECT_EQ(s.dy_sport, 0);
  // 0.01 + 0.98 = 0.99 s, just short of the delay. The next 0.03 s brings it to 1.02 s.
  Run(0.98);
  EXPECT_FALSE(s.Listening());
  Run(0.03);
  ASSERT_TRUE(s.Listening());
  Short(1);
  EXPECT_EQ(s.dy_sport, 1);
  EXPECT_EQ(s.dy_play, 1);
  EXPECT_EQ(KeysInjected(), (std::vector<std::string>{"ArrowDown"}));
}

TEST_F(VideoScreens, DouYinListensAtOnce) {
  auto& s = Open<DouYinGrip>("DouYin");
  // Checked without a tick: the listener is in place as soon as the template has been
  // instantiated.
  EXPECT_TRUE(s.Listening());
  Short(1);
  EXPECT_EQ(s.dy_sport, 1);
}

// One decoded word with the key each service expects for it, and the counters a fresh screen
// should show afterwards.
struct WordCase {
  const char* name;
  void (VideoScreens::*gesture)(int);
  const char* tiktokKey;
  const char* douyinKey;
  int sport, play, hart;
};

// Both services share the counting and differ only in the keys for ".." and ".-". The sport
// counter adds the squeezes in a word, so ".-" counts 2, while play and hart move by the word's
// meaning.
TEST_F(VideoScreens, EachWordSendsItsServicesKeyThenCounts) {
  const std::vector<WordCase> table{
      {".", &VideoScreens::Short, "ArrowDown", "ArrowDown", 1, 1, 0},
      {"-", &VideoScreens::Long, "ArrowUp", "ArrowUp", 1, 0, 0},
      {"..", &VideoScreens::DoubleShort, "M", "Space", 2, 0, 0},
      {".-", &VideoScreens::ShortLong, "L", "Z", 2, 0, 1},
  };
  for (const auto& c : table) {
    for (const bool tiktok : {true, false}) {
      // Both branches are cast to the shared base so that the conditional yields one reference
      // type.
      VideoGrip& s = tiktok ? static_cast<VideoGrip&>(Open<TikTokGrip>("TikTok"))
                            : static_cast<VideoGrip&>(Open<DouYinGrip>("DouYin"));
      // Runs past TikTok's listener delay of one second. DouYin does not need it, but the same
      // wait serves both.
      Run(1.1);
      ASSERT_TRUE(s.Listening());
      (this->*c.gesture)(1);
      EXPECT_EQ(KeysInjected(), (std::vector<std::string>{tiktok ? c.tiktokKey : c.douyinKey})) << c.name;
      EXPECT_EQ(s.dy_sport, c.sport) << c.name;
      EXPECT_EQ(s.dy_play, c.play) << c.name << ": never below 0";
      EXPECT_EQ(s.dy_hart, c.hart) << c.name;
      // A fresh screen per case keeps the counters at 0 and the script list empty. The tick lets
      // the destruction take effect before the next one opens.
      s.gameObject().Destroy();
      scene->Tick(0.01);
    }
  }
}

TEST_F(VideoScreens, TheKeyGoesOutBeforeTheCountersChange) {
  auto& s = Open<DouYinGrip>("DouYin");
  scene->Tick(0.01);
  std::vector<int> seen;
  // Runs in place of the page when a script is evaluated, and notes the counters at that moment as
  // sport * 100 + play. The first key sees 0, the second sees 1 * 100 + 1 = 101, so each key went
  // out before its own squeeze was counted.
  View().page = [&](const std::string&) {
    seen.push_back(s.dy_sport * 100 + s.dy_play);
    return platform::webview::ScriptResult{true, "", ""};
  };
  Short(1);
  Short(1);
  EXPECT_EQ(seen, (std::vector<int>{0, 101}));
}

// The script runs inside the call that delivers the word's value: in the frame the word is decoded.
TEST_F(VideoScreens, ScriptIsEvaluatedOnTheValueThatCompletesTheWord) {
  auto& s = Open<DouYinGrip>("DouYin");
  scene->Tick(0.01);
  // A squeeze still being held is not a word yet, however long it already is.
  Values(1, 1, 41);
  EXPECT_EQ(View().scripts.size(), 0u);
  Values(1, 0, 1);  // the release frame of a long squeeze
  EXPECT_EQ(View().scripts.size(), 1u);
  EXPECT_EQ(s.dy_sport, 1);
}

TEST_F(VideoScreens, TwoGripsDriveOnePageAndOneSetOfCounters) {
  auto& s = Open<DouYinGrip>("DouYin");
  ScriptSlot(2, "HandGrip", 0);
  scene->Tick(0.01);
  // Interleaved values of both grips: each has its own decoder, so the squeezes do not mix.
  for (int i = 0; i < 3; ++i) {
    // Fed into one shared decoder, the two grips would look like a single squeeze of 6 values. Two
    // ArrowDown keys show that they were decoded apart.
    Slot(1).receiveFun(1);
    Slot(2).receiveFun(1);
  }
  for (int i = 0; i < 22; ++i) {
    Slot(1).receiveFun(0);
    Slot(2).receiveFun(0);
  }
  EXPECT_EQ(KeysInjected(), (std::vector<std::string>{"ArrowDown", "ArrowDown"}));
  EXPECT_EQ(s.dy_sport, 2);
  EXPECT_EQ(s.dy_play, 2);
}

TEST_F(VideoScreens, LabelsShowTimeAndCounts) {
  auto& s = Open<DouYinGrip>("DouYin");
  Run(2.0);
  Short(1);
  // The labels are refreshed by a frame, so the squeeze just counted appears only after this tick.
  scene->Tick(0.01);
  EXPECT_EQ(s.DyTime->text, "00:00:02");
  EXPECT_EQ(s.DySport->text, "1");
  EXPECT_EQ(s.DyPlay->text, "1");
  EXPECT_EQ(s.DyHart->text, "0");
  // Hours are not cut to two digits: 360005 = 100 * 3600 + 5. Fractions are dropped, not rounded,
  // and negative times show as zero.
  EXPECT_EQ(VideoGrip::TimeText(360005), "100:00:05");
  EXPECT_EQ(VideoGrip::TimeText(59.9f), "00:00:59");
  EXPECT_EQ(VideoGrip::TimeText(3725), "01:02:05");
  EXPECT_EQ(VideoGrip::TimeText(-3), "00:00:00");
}

// OnReadExit flips the button's active state, so a second call hides it again.
TEST_F(VideoScreens, ReadExitTogglesTheHiddenExitButton) {
  auto& s = Open<TikTokGrip>("TikTok");
  engine::GameObject* b = s.gameObject().Find("ButtonExit");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->ActiveSelf());
  s.OnReadExit();
  EXPECT_TRUE(b->ActiveSelf());
  EXPECT_TRUE(s.buttonExit);
  s.OnReadExit();
  EXPECT_FALSE(b->ActiveSelf());
}

TEST_F(VideoScreens, ExitUploadsOneRecordAndReturnsToTheMenu) {
  auto& s = Open<TikTokGrip>("TikTok");
  prefs.SetString("_id", "user-7");
  // Keeps the upload unanswered until Release, which gives the test a stretch of time with the
  // upload still running.
  transport.holdReplies = true;
  Run(1.1);
  Short(1);
  ShortLong(1);
  Run(58.8);  // 59.9 s on the screen
  // The screen is destroyed once the upload ends, so from then on it may be asked about only
  // through this weak reference, not through s.
  engine::WeakRef<VideoGrip> screen(&s);
  s.OnExit();
  s.OnExit();  // a second press while the upload runs
  EXPECT_FALSE(s.exitButton->interactable);
  Run(0.5);
  ASSERT_EQ(transport.sent.size(), 1u);
  const auto body = nlohmann::json::parse(transport.sent[0].body);
  EXPECT_EQ(transport.sent[0].path, "/gameAddSportData");
  // 1.1 + 58.8 = 59.9 s is sent as whole seconds, cut to 59. The squeezes are 1 for "." and 2 for
  // ".-", together 3, with one video moved on.
  EXPECT_EQ(body["sportTime"], 59);
  EXPECT_EQ(body["sportData"], 3);
  EXPECT_EQ(body["gameData"], 1);
  EXPECT_EQ(body["userid"], "user-7");
  EXPECT_EQ(body["sportType"], "HandGrip");
  EXPECT_EQ(body["gameType"], "TikTok");
  // Squeezes while the upload runs still move the page.
  Short(1);
  // Two keys from before the exit and one from the squeeze above. The record was already sent, so
  // that squeeze is not in it.
  EXPECT_EQ(KeysInjected().size(), 3u);
  transport.Release();
  Run(0.1);
  EXPECT_FALSE(screen) << "replaced by the menu";
  EXPECT_EQ(Count<GripMenuStandIn>(), 1u);
  EXPECT_EQ(host->destroyed, 1);
  EXPECT_TRUE(shell.nativeViews.empty()) << "the view went with the screen";
  // The menu is shown and the screen has taken its listener back, so further device values reach
  // nobody.
  EXPECT_FALSE(Slot(1).receiveFun.IsSet());
  EXPECT_EQ(PW_Score::SportCount_sum, 0);
  EXPECT_EQ(transport.sent.size(), 1u);
}

TEST_F(VideoScreens, AFailedUploadKeepsThePlayInTheOutbox) {
  PW_Score::gameType = "DouYin";
  auto& s = Open<DouYinGrip>("DouYin");
  // The scripted reply makes the upload fail.
  transport.replies.push_back("Error");
  Short(1);
  s.OnExit();
  Run(0.5);
  EXPECT_EQ(Count<GripMenuStandIn>(), 1u) << "the screen still goes back to the menu";
  // A second outbox opened on the same file sees the record, which shows that it was written to
  // disk and not just held in memory.
  UploadOutbox kept(log, dir / "outbox.json");
  ASSERT_EQ(kept.Size(), 1u) << "the record waits for the next upload";
  EXPECT_NE(kept.Entries()[0].body.dump().find("\"gameType\":\"DouYin\""), std::string::npos);
}

TEST_F(VideoScreens, QuittingTheAppOnTheFeedKeepsThePlayOnceAndAnEmptyOneNot) {
  PW_Score::gameType = "DouYin";
  Open<DouYinGrip>("DouYin");
  Run(0.5);
  score::KeepPlaysOnQuit(*scene);
  EXPECT_EQ(UploadOutbox(log, dir / "outbox.json").Size(), 0u) << "nothing squeezed: no play";

  auto& s = Open<DouYinGrip>("DouYin");
  Short(1);
  ASSERT_GT(s.dy_sport, 0);
  score::KeepPlaysOnQuit(*scene);
  score::KeepPlaysOnQuit(*scene);
  UploadOutbox kept(log, dir / "outbox.json");
  ASSERT_EQ(kept.Size(), 1u);
  EXPECT_EQ(kept.Entries()[0].body["gameType"], "DouYin");
  EXPECT_EQ(kept.Entries()[0].body["sportData"], s.dy_sport);
  EXPECT_TRUE(transport.sent.empty()) << "the quit does not wait for the network";
}

TEST_F(VideoScreens, ADestroyedScreenGetsNoValuesAndNoDelayedCall) {
  auto& tt = Open<TikTokGrip>("TikTok");
  scene->Tick(0.01);
  // Destroyed after 0.01 s, while the one-second delay before listening is still running.
  tt.gameObject().Destroy();
  Run(1.5);  // past the listener delay
  EXPECT_FALSE(Slot(1).receiveFun.IsSet()) << "the delayed registration went with the screen";

  auto& dy = Open<DouYinGrip>("DouYin");
  scene->Tick(0.01);
  ASSERT_TRUE(Slot(1).receiveFun.IsSet());
  dy.gameObject().Destroy();
  scene->Tick(0.01);
  Short(1);  // under ASan a listener into the freed screen would be caught here
  Long(2);
  EXPECT_FALSE(Slot(1).receiveFun.IsSet());
  EXPECT_EQ(host->Views().size(), 0u);
}

TEST_F(VideoScreens, WithNoWebViewTheScreenStillCountsAndSaysSo) {
  // Must come before Open, because the player looks for the host when the screen is set up.
  scene->services().Set<platform::webview::WebViewHost>(nullptr);
  auto& s = Open<DouYinGrip>("DouYin");
  Short(1);
  EXPECT_EQ(s.dy_sport, 1);
  EXPECT_FALSE(s.paly->HasWebView());
  bool said = false;
  for (auto& line : log.Captured())
    if (line.text.find("no web view") != std::string::npos) said = true;
  EXPECT_TRUE(said);
}

TEST_F(VideoScreens, RunnerSummaryNamesCountsAndKeys) {
  auto& s = Open<DouYinGrip>("DouYin");
  scene->Tick(0.01);
  Short(1);
  ShortLong(1);
  // The end of a run is announced as a broadcast, and the screen answers with one report line to
  // the shell. Its 3 squeezes are 1 for "." plus 2 for ".-", while the keys are counted one per
  // word.
  scene->Broadcast("OnRunEnd");
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0],
            "DouYin: squeezes 3, videos 1, likes 1, time 00:00:00, keys injected 2 (ArrowDown 1, Z 1), page "
            "https://www.douyin.com/");
  (void)s;
}

}  // namespace

namespace {

class VideoScreensWithThePlayer : public VideoScreens, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    VideoScreens::SetUp();
    DeviceSingletons::Reset();
    settings.Set("device", "sim");
    settings.Set("simMode", "grip");
    settings.Set("simPattern", "player");
    settings.Set("simSeed", std::to_string(GetParam()));
  }
};

// A viewer watches each video for a while and moves on with one short squeeze: in two minutes somewhere between
// one video every 8 s and one every 13 s, and never a double squeeze or a long one by mistake.
TEST_P(VideoScreensWithThePlayer, PagesOnAtAPersonsRhythm) {
  scene->Instantiate("DouYin", screens);
  Run(120);
  DouYinGrip* screen = scene->FindObjectOfType<DouYinGrip>();
  ASSERT_NE(screen, nullptr);
  EXPECT_GE(screen->dy_play, 120 / 13);
  EXPECT_LE(screen->dy_play, 120 / 8);
  EXPECT_EQ(screen->dy_sport, screen->dy_play) << "every squeeze a move to the next video";
  EXPECT_EQ(screen->dy_hart, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, VideoScreensWithThePlayer, ::testing::Values(3u, 11u, 29u));

}  // namespace
