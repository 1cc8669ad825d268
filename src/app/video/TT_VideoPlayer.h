#pragma once
// Owns the screen's web view: creates it when the player object is created, places it below a band of a quarter
// of the screen width at the top, loads the feed and injects key presses into the page as JavaScript. With the
// address "local" it serves the development feed page on loopback itself.
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace platform::webview {
class WebView;
class LoopbackPageServer;
}  // namespace platform::webview

class TT_VideoPlayer : public engine::Component {
 public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/111.0.0.0 "
      "Safari/537.36";
  // Set this as videoUrl to have the player serve the development feed itself.
  static constexpr const char* kLocalFeed = "local";

  TT_VideoPlayer();
  ~TT_VideoPlayer() override;

  std::unique_ptr<platform::webview::WebView> webview;
  std::string videoUrl = "https://www.tiktok.com/foryou";

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Dispatches one key press, named by a key name of KeyCodeMap, into the page shown.
  void OnSendKeyPress(const std::string& key);

  // The keydown script for a key, code and key code; the key and code are escaped as JavaScript string text.
  static std::string KeyScript(const std::string& key, const std::string& code, int keyCode);
  // Text safe inside a single-quoted JavaScript string literal.
  static std::string EscapeForJs(const std::string& text);
  // The band at the top kept free of the page: screen width / 720 x 180, cut toward zero.
  static int TopBand(int screenWidth);
  // The band for a screen of that size: as above on a portrait or square screen; on a landscape one, measured
  // on its height instead, so a wide window does not lose almost half its height to the band.
  static int TopBand(int screenWidth, int screenHeight);

  // Key presses sent to the web view, by key name (the headless summary reports them).
  const std::map<std::string, int>& KeysSent() const { return keysSent_; }
  int KeysSentTotal() const { return keysSentTotal_; }
  // The address loaded (videoUrl, or the loopback address of the local feed).
  const std::string& LoadedUrl() const { return loadedUrl_; }
  bool HasWebView() const { return webview != nullptr; }

 private:
  void OnWebViewReady();
  void PlaceWebView();

  std::unique_ptr<platform::webview::LoopbackPageServer> localFeed_;
  std::map<std::string, int> keysSent_;
  int keysSentTotal_ = 0;
  std::string loadedUrl_;
  int placedW_ = -1, placedH_ = -1;
};
