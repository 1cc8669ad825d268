#pragma once
// Input as the shell delivers it to the scene, one event at a time.
#include <string>

namespace engine {

struct PointerEvent {
  enum class Type { Down, Up, Move, Scroll } type = Type::Move;
  float x = 0, y = 0;  // screen pixels, origin top-left
  int button = 0;      // 0 primary
  float scrollY = 0;   // wheel steps; positive moves further down a list
};

// Key names: "Left", "Right", "Up", "Down", "Space", "Return", "BackSpace", "Delete", "Escape", "Tab", "Home",
// "End", or a single printable character.
struct KeyEvent {
  std::string key;
  bool down = true;
};

}  // namespace engine
