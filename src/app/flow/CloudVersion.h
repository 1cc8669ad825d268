#pragma once
// The update manifest, read by member name, and how its version compares with the app's own.
#include <optional>
#include <string>
#include <string_view>

class CloudVersion {
 public:
  std::string version;
  std::string gamePath_Android;
  std::string gamePath_Windows;
  std::string gamePath_IOS;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f("version", r.version);
    f("gamePath_Android", r.gamePath_Android);
    f("gamePath_Windows", r.gamePath_Windows);
    f("gamePath_IOS", r.gamePath_IOS);
  }

  // nullopt for a text that is not a JSON object.
  static std::optional<CloudVersion> Parse(std::string_view text);
  // -1, 0 or 1 for dotted decimal versions compared by value ("2" == "2.0" < "2.1" < "10"); nullopt when either
  // is not such a version (empty, "v3", "2.x").
  static std::optional<int> Compare(const std::string& a, const std::string& b);
};
