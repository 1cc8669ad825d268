#pragma once
// Frame texts for protocol tests: the device characteristic followed by the given byte items.
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/WeakRef.h"

inline const std::string kUuid = "0000fff1-0000-1000-8000-00805f9b34fb";

inline std::string Frame(std::initializer_list<int> items) {
  std::string s = kUuid;
  for (int v : items) s.append(",").append(std::to_string(v));
  return s;
}

// Something with a life, standing in for the screen that registers a listener.
struct FakeOwner {
  engine::LifeToken token;
  engine::LifeToken& Life() { return token; }
};
