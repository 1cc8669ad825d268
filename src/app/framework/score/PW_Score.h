#pragma once
// The tallies of the current play (exercise count, exercise time, game score) and their running sums since the
// last upload; a process-wide static record that games write and the end-of-game panels add up and send.
#include <cstdint>
#include <string>

class PW_Score {
 public:
  PW_Score() = delete;

  static inline std::string gameType;
  static inline std::string sportType;
  static inline int32_t SportCount = 0;
  static inline float SportTime = 0;
  static inline int32_t GameScore = 0;
  static inline int32_t SportCount_sum = 0;
  static inline float SportTime_sum = 0;
  static inline int32_t GameScore_sum = 0;

  // Zeroes the six numbers; the sport and game words stay.
  static void InitAll();
  // Zeroes the current play; the sums stay.
  static void InitOne();
  static void AddSum();
};
