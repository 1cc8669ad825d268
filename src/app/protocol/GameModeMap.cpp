/*
 * Translates between mode names and numbers, by maps in one shared instance or by static lookups
 * that need no instance; the same five pairs stand in the table and in both lookups, so a change
 * must reach all three.
 */
#include "app/protocol/GameModeMap.h"

#include <string>

GameModeMap::GameModeMap() {
  GameToIndex = {{Keyboard_Rider, "6"}, {Keyboard_Run, "9"}, {HandGrip, "28"}, {Stepper, "29"}, {JumpJump, "30"}};
  for (const auto& [name, number] : GameToIndex) IndexToGame.emplace(number, name);
}

const GameModeMap& GameModeMap::GetInstance() {
  static const GameModeMap instance;
  return instance;
}

const std::string* GameModeMap::NameOfNumber(int64_t number) {
  switch (number) {
    // The pointers lead to static strings, so callers need not free them.
    case 6: return &Keyboard_Rider;
    case 9: return &Keyboard_Run;
    case 28: return &HandGrip;
    case 29: return &Stepper;
    case 30: return &JumpJump;
    default: return nullptr;
  }
}

int GameModeMap::NumberOfName(const std::string& name) {
  if (name == Keyboard_Rider) return 6;
  if (name == Keyboard_Run) return 9;
  if (name == HandGrip) return 28;
  if (name == Stepper) return 29;
  if (name == JumpJump) return 30;
  return -1;
}
