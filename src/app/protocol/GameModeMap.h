#pragma once
// The device modes: mode name <-> decimal mode number. Created on first use, never changed.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class GameModeMap {
 public:
  static inline const std::string HandGrip{"HandGrip"};
  static inline const std::string Stepper{"Stepper"};
  static inline const std::string JumpJump{"JumpJump"};
  static inline const std::string Keyboard_Run{"Keyboard_Run"};
  static inline const std::string Keyboard_Rider{"Keyboard_Ride"};

  static const GameModeMap& GetInstance();

  std::map<std::string, std::string, std::less<>> GameToIndex;
  std::map<std::string, std::string, std::less<>> IndexToGame;

  // The mode name of a mode number, or nullptr when the number is not a mode. Allocates nothing.
  static const std::string* NameOfNumber(int64_t number);
  // The mode number of a name, or -1.
  static int NumberOfName(const std::string& name);

 private:
  GameModeMap();
};
