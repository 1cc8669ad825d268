// The video page on a landscape window: the band keeps its own height and the page gets the rest; the
// development feed shows no key trace unless the debug setting asks for it.
#include "AppWorld.h"
#include "app/video/LocalFeedPage.h"
#include "app/video/TT_VideoPlayer.h"
#include "app/video/VideoGrip.h"
#include "platform/webview/RecordingWebView.h"

namespace {

class VideoPage : public AppWorld {
 protected:
  void SetUp() override {
    AppWorld::SetUp();
    host = std::make_unique<platform::webview::RecordingWebViewHost>(&shell);
    scene->services().Set<platform::webview::WebViewHost>(host.get());
    scene->AddFrameHook([h = host.get()] { h->Poll(); });
  }
  std::unique_ptr<platform::webview::RecordingWebViewHost> host;
};

TEST_F(VideoPage, ALandscapeWindowGivesThePageAllButTheBand) {
  ScriptSlot(1, "HandGrip");
  prefs.SetString("gameMode", "HandGrip");
  Open("UIG_ModeSlect");
  Press("Game_TikTok");
  ASSERT_NE(Live<TT_VideoPlayer>(), nullptr);
  Tick(3);
  ASSERT_NE(host->Last(), nullptr);
  const auto& placed = shell.nativeViews.at(host->Last()->Id());
  EXPECT_EQ(placed.rect, (engine::NativeViewRect{0, 180, 1280, 540})) << "three quarters of the height for the page";
  engine::GameObject* band = Shown("Band");
  ASSERT_NE(band, nullptr);
  EXPECT_FLOAT_EQ(band->GetComponent<engine::RectTransform>()->GetRect().height, 180.f)
      << "the band is as tall as the room left above the page, no empty stripe";
  EXPECT_TRUE(Picture("TikTok-zh"));
  // A portrait window keeps the band of a quarter of its width.
  EXPECT_EQ(TT_VideoPlayer::TopBand(720, 1280), 180);
  EXPECT_EQ(TT_VideoPlayer::TopBand(1080, 1920), 270);
  EXPECT_EQ(TT_VideoPlayer::TopBand(1920, 1080), 270);
}

TEST_F(VideoPage, TheDevelopmentFeedHidesItsKeyTraceUnlessDebugging) {
  const std::string quiet = LocalFeedPage::Html(), traced = LocalFeedPage::Html(true);
  EXPECT_NE(quiet.find("#info{display:none}"), std::string::npos);
  EXPECT_EQ(traced.find("display:none"), std::string::npos);
  EXPECT_NE(traced.find("'keys: '"), std::string::npos) << "the trace is still there for -v";
}

}  // namespace
