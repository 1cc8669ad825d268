#pragma once
// Device slots 1 and 2 as the games and their end panels read them: the slot's state word and its decoded
// state (mode word and game data), taken from BleDeviceControll's decice_1 and decice_2.
#include <cstdint>
#include <string>

class BleDataMode_t;
namespace engine {
class Scene;
}

class GameSlots {
 public:
  GameSlots() = delete;
  // The decoded state of slot 1 or 2; nullptr for any other number.
  static BleDataMode_t* DataMode(engine::Scene& scene, int slot);
  // "Start", "Connectting", "Subscribe", "Connected" or "Disconnect"; "" for no such slot.
  static std::string State(engine::Scene& scene, int slot);
  static bool IsConnected(engine::Scene& scene, int slot) { return State(scene, slot) == "Connected"; }
  static std::string GameMode(engine::Scene& scene, int slot);
  static int32_t GameData(engine::Scene& scene, int slot);
  // Beats a minute from a standard heart-rate sensor in either slot; 0 while none reports one.
  static int HeartRate(engine::Scene& scene);
};
