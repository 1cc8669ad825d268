#include "app/video/TT_VideoPlayer.h"

#include <algorithm>
#include <cstdio>

#include "app/framework/Settings.h"
#include "app/video/KeyCodeMap.h"
#include "app/video/LocalFeedPage.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/WeakRef.h"
#include "platform/webview/LoopbackPageServer.h"
#include "platform/webview/WebView.h"

// Constructor and destructor are defined here because the header only forward-declares the classes
// held by unique_ptr, and deleting them needs the complete types.
TT_VideoPlayer::TT_VideoPlayer() = default;
TT_VideoPlayer::~TT_VideoPlayer() = default;

std::string TT_VideoPlayer::EscapeForJs(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and
    // fall into the control character branch below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      // Keeps a closing script tag from appearing literally in the generated text.
      case '<': out += "\\x3C"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          // Always two hex digits, as \x requires: a tab becomes \x09.
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line inside a JavaScript string literal.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // Skips the last two bytes of the three-byte sequence; the loop's own increment passes
          // the first.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// The event is dispatched on the body 100 ms after the script runs, and it bubbles, so listeners
// on the document receive it too.
std::string TT_VideoPlayer::KeyScript(const std::string& key, const std::string& code, int keyCode) {
  const std::string nl = "\r\n";
  const std::string i16(16, ' '), i20(20, ' '), i24(24, ' ');
  const std::string kc = std::to_string(keyCode);
  return nl + i16 + "setTimeout(function() {" + nl +
         i20 + "var event = new KeyboardEvent('keydown', {" + nl +
         i24 + "key: '" + EscapeForJs(key) + "'," + nl +
         i24 + "code: '" + EscapeForJs(code) + "'," + nl +
         i24 + "keyCode: " + kc + "," + nl +
         i24 + "which: " + kc + "," + nl +
         i24 + "bubbles: true," + nl +
         i24 + "cancelable: true" + nl +
         i20 + "});" + nl +
         i20 + "const targetElement = document.body;" + nl +
         i20 + "targetElement.dispatchEvent(event);" + nl +
         i16 + "}, 100);" + nl + std::string(12, ' ');
}

// A width of 720 gives 180 and 1080 gives 270; 1366 gives 341.5, cut to 341.
int TT_VideoPlayer::TopBand(int screenWidth) {
  return static_cast<int>(static_cast<double>(screenWidth) / 720.0 * 180.0);
}

int TT_VideoPlayer::TopBand(int screenWidth, int screenHeight) {
  return TopBand(screenHeight > 0 ? std::min(screenWidth, screenHeight) : screenWidth);
}

void TT_VideoPlayer::Awake() {
  auto* host = scene().services().Get<platform::webview::WebViewHost>();
  if (!host) {
    log().Error("video: no web view in this program; the feed cannot be shown");
    return;
  }
  if (videoUrl == kLocalFeed) {
    localFeed_ = std::make_unique<platform::webview::LoopbackPageServer>();
    const auto* settings = scene().services().Get<Settings>();
    localFeed_->SetPage("/feed", LocalFeedPage::Html(settings && settings->GetBool("debugOverlay", false)));
    std::string error;
    if (!localFeed_->Start(error)) {
      log().Error("video: the local feed could not be served: " + error);
      localFeed_.reset();
      loadedUrl_ = "about:blank";
    } else {
      loadedUrl_ = localFeed_->Origin() + "/feed";
    }
  } else {
    loadedUrl_ = videoUrl;
  }
  host->SetJavaScriptEnabled(true);
  webview = host->Create("video-" + std::to_string(gameObject().Id()));
  if (!webview) {
    log().Error("video: the web view could not be created");
    return;
  }
  webview->Init(false);
  webview->SetUserAgent(kUserAgent);
  engine::WeakRef<TT_VideoPlayer> self(this);
  webview->OnInitialized([self](platform::webview::WebView&) {
    if (auto* p = self.Get()) p->OnWebViewReady();
  });
}

void TT_VideoPlayer::OnWebViewReady() {
  webview->SetSupportMultipleWindows(true);
  PlaceWebView();
  webview->LoadUrl(loadedUrl_);
  webview->Show(true, 0);
}

void TT_VideoPlayer::PlaceWebView() {
  const int w = scene().ScreenWidth(), h = scene().ScreenHeight();
  const int t = TopBand(w, h);
  webview->SetSize(0, t, w, std::max(0, h - t));
  placedW_ = w;
  placedH_ = h;
}

void TT_VideoPlayer::Update() {
  if (localFeed_) localFeed_->Poll();
  // A resized window keeps the page below the band.
  if (webview && webview->Initialized() && (scene().ScreenWidth() != placedW_ || scene().ScreenHeight() != placedH_))
    PlaceWebView();
}

void TT_VideoPlayer::OnSendKeyPress(const std::string& key) {
  log().Info("key:" + key);
  const auto& table = KeyCodeMap::map();
  auto it = table.find(key);
  if (it == table.end()) return;
  const auto& [code, keyCode] = it->second;
  log().Info("key_data:(" + code + ", " + std::to_string(keyCode) + ")");
  // Counting starts past this check, so the totals hold presses handed to a web view, whether or
  // not their script then succeeds.
  if (!webview) return;
  ++keysSent_[key];
  ++keysSentTotal_;
  engine::WeakRef<TT_VideoPlayer> self(this);
  webview->EvaluateJavaScript(KeyScript(key, code, keyCode), [self](const platform::webview::ScriptResult& r) {
    if (auto* p = self.Get()) p->log().Debug(r.ok ? "key script: " + r.value : "key script failed: " + r.error);
  });
}

// The view is destroyed before the server that may be feeding its page.
void TT_VideoPlayer::OnDestroy() {
  if (webview) {
    webview->Hide(false, 0);
    webview->Destroy();
    webview.reset();
  }
  localFeed_.reset();
}
