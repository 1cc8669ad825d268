#pragma once
// The development feed: a page of numbered coloured "videos" that reacts to the injected keys the way the
// services' feeds do (ArrowDown next, ArrowUp previous, L or Z like, M mute, Space pause), so the whole loop
// can be seen working with no outside service. `feedState()` in the page returns its state as an object.
#include <string>

class LocalFeedPage {
 public:
  LocalFeedPage() = delete;
  // With showKeys, a line at the bottom traces the keys received (for debugging the key injection).
  static std::string Html(bool showKeys = false);
  // The script that reads the page's state back as JSON text.
  static constexpr const char* kStateScript = "JSON.stringify(window.feedState ? window.feedState() : null)";
};
