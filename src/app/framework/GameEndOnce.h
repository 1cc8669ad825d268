#pragma once
// Ends a game exactly once. The first request wins: a second one in the same frame (two rams in one step), a
// request while a delayed end is pending (a crash delay), or one after the end has happened does nothing. The
// end replaces the game's main object by its end-of-game template, as a switch of screens does.
#include "engine/Template.h"

namespace engine {
class Component;
}

class GameEndOnce {
 public:
  // Switches `main`'s object to `endTemplate` now. False when the end was already asked for.
  bool EndNow(engine::Component& main, const engine::Template& endTemplate);
  // The same `delay` seconds of frame time later (cancelled with `main`). False when already asked for.
  bool EndAfter(engine::Component& main, const engine::Template& endTemplate, double delay);
  bool Asked() const { return asked_; }
  bool Ended() const { return ended_; }

 private:
  void Switch(engine::Component& main, const engine::Template& endTemplate);
  bool asked_ = false;
  bool ended_ = false;
};
