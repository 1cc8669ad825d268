#pragma once
// What the in-game score displays need from the game's main object two levels above them.

// A game that ends through its own end operation (Plane War).
class EndableGame {
 public:
  virtual ~EndableGame() = default;
  virtual void OnEndGame() = 0;
};

namespace engine {
class Template;
}

// A game whose display replaces it by its end-of-game template (Brick Ball, Drop Star).
class GameEndSource {
 public:
  virtual ~GameEndSource() = default;
  virtual const engine::Template& GameEndTemplate() const = 0;
};
