#include "app/video/VideoTemplates.h"

#include "app/video/VideoPlayerSight.h"

#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/language/UI_Language.h"
#include "app/video/DouYinGrip.h"
#include "app/video/TT_VideoPlayer.h"
#include "app/video/TikTokGrip.h"
#include "engine/Scene.h"
#include "engine/TemplateRegistry.h"

using engine::Color;
using engine::GameObject;

namespace video {

std::string FeedUrl(const Settings* settings, const std::string& service) {
  const bool tiktok = service == "TikTok";
  std::string feed, host, path;
  if (settings) {
    const std::string device = settings->Get("device", "sim");
    feed = settings->Get("videoFeed", device == "sim" ? "local" : "service");
    host = settings->Get(tiktok ? "tiktokHost" : "douyinHost", "");
    path = settings->Get(tiktok ? "tiktokPath" : "douyinPath", "");
  }
  if (feed == "local") return TT_VideoPlayer::kLocalFeed;
  if (host.empty()) host = tiktok ? "www.tiktok.com" : "www.douyin.com";
  if (path.empty()) path = tiktok ? "/foryou" : "/";
  // No slash is inserted, so a configured path has to start with its own or it would run into the
  // host name.
  return "https://" + host + path;
}

namespace {

// One caption and value at a fraction of the band's width, so the four fit a narrow screen too.
engine::Text& Counter(GameObject& band, const std::string& name, const std::string& caption, float fraction,
                      engine::Text*& value) {
  GameObject& box = uib::Box(band, name + "Box", {fraction, 1}, {0, -16}, {200, 110});
  uib::Label(box, name + "Caption", caption, uib::kTop, {0, 0}, {200, 40}, 24, Color::Rgb(200, 210, 225));
  // The out parameter is usually a field of the screen; setting it here is what lets Refresh write
  // to this label.
  value = &uib::Label(box, name, "0", uib::kTop, {0, -42}, {200, 60}, 34, Color{1, 1, 1, 1});
  value->bold = true;
  return *value;
}

template <class Screen>
void BuildScreen(GameObject& root, const std::string& service) {
  uib::Canvas(root);
  uib::Panel(root, "Background", Color::Rgb(18, 20, 28));
  GameObject& band = root.AddChild("Band");
  auto& bandRect = band.AddComponent<engine::RectTransform>();
  bandRect.anchorMin = {0, 1};
  bandRect.anchorMax = {1, 1};
  bandRect.pivot = {0.5f, 1};
  bandRect.sizeDelta = {0, 180};
  band.AddComponent<engine::Image>().color = Color::Rgb(30, 36, 52);

  GameObject& player = root.AddChild("VileoPlay");
  player.AddComponent<engine::RectTransform>().Stretch();
  auto& feedNote = uib::Label(player, "FeedNote", service, uib::kCenter, {0, 0}, {1000, 60}, 28,
                              Color::Rgb(120, 130, 150));
  feedNote.raycastTarget = false;
  auto& tt = player.AddComponent<TT_VideoPlayer>();
  tt.videoUrl = FeedUrl(root.scene().services().Get<Settings>(), service);

  auto& screen = root.AddComponent<Screen>();
  root.AddComponent<VideoPlayerSight>();
  screen.band = &bandRect;
  Counter(band, "DyTime", UI_Language::Time, 0.03f, screen.DyTime).text = "00:00:00";
  Counter(band, "DySport", UI_Language::MovementNumber, 0.25f, screen.DySport);
  Counter(band, "DyPlay", UI_Language::VideoCount, 0.45f, screen.DyPlay);
  Counter(band, "DyHart", UI_Language::LikeCount, 0.65f, screen.DyHart);
  screen.statusText = &uib::Label(band, "Status", "", uib::kBottomLeft, {20, 4}, {700, 36}, 22,
                                  Color::Rgb(240, 200, 120));

  auto& menu = uib::Button(band, "ReadExit", UI_Language::VideoMenu, uib::kTopRight, {-20, -36}, {130, 60},
                               Color::Rgb(90, 100, 120));
  menu.onClick.AddListener([&screen] { screen.OnReadExit(); });
  auto& exit = uib::Button(root, "ButtonExit", UI_Language::Exit, uib::kTopRight, {-20, -104}, {130, 60},
                               Color::Rgb(200, 70, 60));
  exit.onClick.AddListener([&screen] { screen.OnExit(); });
  exit.cancel = true;
  screen.exitButton = &exit;

  auto& reg = root.scene().templates();
  if (reg.Has("UIG_HandGrip")) screen.p_GmaeSlect = reg.Get("UIG_HandGrip");
  else if (reg.Has("UIG_ModeSlect")) screen.p_GmaeSlect = reg.Get("UIG_ModeSlect");
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  // The same word serves as template name and as the service passed to FeedUrl.
  SimConnectBootstrap::Register(registry, "TikTok", [](GameObject& root) { BuildScreen<TikTokGrip>(root, "TikTok"); });
  SimConnectBootstrap::Register(registry, "DouYin", [](GameObject& root) { BuildScreen<DouYinGrip>(root, "DouYin"); });
}

}  // namespace video
