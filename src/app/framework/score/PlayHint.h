#pragma once
// One line over the first seconds of a game: how this device (or, on the simulated device, the mouse and keys)
// controls it. It only shows; the game's own rules and times are untouched.
#include <string>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

class PlayHint : public engine::Component {
 public:
  static constexpr double kShowSeconds = 6;
  engine::Text* line = nullptr;
  // The game word when the menu did not set one (a game opened directly).
  std::string game;

  void Start() override;
  void Update() override;
  // The line for a game word, a device mode ("Stepper", "HandGrip") and whether the mouse and keys play the
  // simulated device; "" when there is nothing to say.
  static std::string Text(const std::string& game, const std::string& mode, bool simulatedInput);

 private:
  double shown_ = 0;
};
