#pragma once
// Turns toolkit key values into the engine's key names ("Left", "Return", "W", ...). Letters arrive upper-case
// whatever Shift or Caps Lock say, as key codes do, so a game that asks for "W" sees the key either way.
#include <string>

namespace platform {

// The engine's name of a key, or empty for keys the engine has no name for (modifiers, media keys).
std::string EngineKeyName(unsigned int keyval);

}  // namespace platform
