#pragma once
// Turns one grip's stream of game-data values (1 squeezed, 0 released), one call per device frame, into key
// words: "." short squeeze, "-" long squeeze, ".." two short ones, ".-" short then long, "none" otherwise.
// Frames are counted in calls: a squeeze of more than 40 pressed frames is long, and a second squeeze must begin
// within 21 frames of the first one's release.
#include <cstdint>
#include <string>

class DYKeyMode {
 public:
  static constexpr int32_t kLongFrames = 40;
  static constexpr int32_t kGapFrames = 20;

  std::string key_state = "idle";
  int32_t delay = 0;

  // Takes the next value of the device, advances one step and returns the word completed on it, or "none".
  std::string CondrolDouyin(int data);
};
