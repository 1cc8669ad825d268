#pragma once
// What a simulated player watching the screen makes of a game: from the positions of what it would see (the
// plane and the enemies, the gap and the bird, the ball and the paddle) where it would put the piece it steers
// or how long it would squeeze now. Read only: a sight never moves a game object, so the player plays through
// the device readings like a person. `misjudge` is the player's current error of judgement, in units of the
// game's own tolerance (1: just enough to fail); the sight applies it where a person would err.
#include <optional>

struct PlayerJudgement {
  float misjudge = 0;
  // How far ahead the player looks: its own reaction time, which a practised player allows for.
  float lookahead = 0;
};

class PlayerSight {
 public:
  virtual ~PlayerSight() = default;
  // Stepper games that steer a piece: where it should go, in the game's StepperAim units; nullopt when the
  // screen shows nothing to steer by.
  virtual std::optional<float> SteerTo(const PlayerJudgement& j) const = 0;
  // Games played by single actions (a squeeze, or a step to the other side): how long the player would squeeze
  // now, in seconds; 0 when it would not act now.
  virtual float SqueezeFor(const PlayerJudgement& j) const = 0;
};
