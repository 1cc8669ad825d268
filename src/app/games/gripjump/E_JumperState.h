#pragma once
// The jumper's state words.

class E_JumperState {
 public:
  E_JumperState() = delete;
  static constexpr const char* stand = "stand";              // on a block, waiting for a squeeze
  static constexpr const char* charge = "charge";            // squeeze held, charging
  static constexpr const char* over_charge = "over_charge";  // held past the over-charge time; still charging
  static constexpr const char* flay = "flay";                // in the air
  static constexpr const char* tilt = "tilt";                // landed just past an edge, tipping over
  static constexpr const char* drop = "drop";                // missed the block, falling to the ground
};
