#pragma once
// The one rule of what counts as a play worth keeping: something was counted. A screen's own clock running
// is not a play; moves, distance or time the device itself measured are.
#include <cstdint>

struct PlayTally {
  int64_t moves = 0;
  double metres = 0;
  double deviceSeconds = 0;  // time the device measured, not the screen's clock
};

inline bool IsEmptyPlay(const PlayTally& t) { return t.moves <= 0 && !(t.metres > 0) && !(t.deviceSeconds > 0); }
