#pragma once
// Key name -> (browser key code name, legacy numeric key code) for the key presses injected into a web page;
// built on first use and never changed. Names are matched exactly ("a" is not in it).
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class KeyCodeMap {
 public:
  using Entry = std::pair<std::string, int32_t>;
  KeyCodeMap() = delete;
  static const std::map<std::string, Entry>& map();
};
