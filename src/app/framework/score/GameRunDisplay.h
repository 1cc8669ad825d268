#pragma once
// The in-game score display every game shares: shows the exercise count and the score each frame and runs the
// exercise clock while it exists. It sits two levels below the game's main object.
#include <string>

#include "engine/Component.h"

namespace engine {
class Text;
class GameObject;
}

class GameRunDisplay : public engine::Component {
 public:
  engine::Text* sportCountText = nullptr;
  engine::Text* GameScoreText = nullptr;

  void Start() override;
  void Update() override;
  // The app quitting mid-game: the play so far, with the sums before it, is kept in the outbox.
  void OnMessage(const std::string& name) override;

 protected:
  // The game's main object: the parent's parent; nullptr when the display is not placed that deep.
  engine::GameObject* GameMainObject() const;
};
