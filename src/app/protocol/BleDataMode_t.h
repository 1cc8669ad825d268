#pragma once
// The decoded state of one device that games poll each frame: mode, live reading, ride and jump data, parameter
// blocks and stored scores. Arrays are fixed and overwritten in place, so readers may keep references to them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/protocol/BleDataMap.h"
#include "app/protocol/DataText.h"
#include "app/protocol/GameModeMap.h"
#include "app/protocol/Listener.h"

namespace engine {
class Log;
}

class BleDataMode_t {
 public:
  BleDataMode_t();
  BleDataMode_t(const BleDataMode_t&) = delete;
  BleDataMode_t& operator=(const BleDataMode_t&) = delete;

  std::string gameMode;
  int32_t gameData = 0;
  std::array<float, 3> RideData{};  // angle, speed, acceleration
  std::array<int32_t, 6> JumpData{};
  std::array<int32_t, 7> SpeedCtrData{};
  std::array<int32_t, 7> JumpCtrData{};
  std::array<int32_t, 2> JumpScoreData{};   // count, time
  std::array<int32_t, 2> RiderScoreData{};  // count, time
  bool update_flag = false;
  Listener<int32_t> receiveFun;
  const BleDataMap* dataMap;
  const GameModeMap* gameMap;
  // Where parameter and score frames are noted; none by default.
  engine::Log* log = nullptr;

  void SetReceiveFun(std::function<void(int32_t)> fun) { receiveFun.Set(std::move(fun)); }
  // The listener falls silent once owner (a component or object) is destroyed.
  template <class Owner>
  void SetReceiveFun(Owner& owner, std::function<void(int32_t)> fun) {
    receiveFun.Set(owner, std::move(fun));
  }
  // Clears mode, reading and scores; ride and jump data, parameter blocks and update_flag stay.
  void Init();
  // Decodes one frame text; a frame that is short, of the wrong length for its kind, of an unknown kind or with
  // an item that is not a byte changes nothing.
  void DataDecoder(std::string_view data);
  void DataDecoder(const DataItems& items);
  // "24,<kind id>" for a known data name, "" otherwise.
  std::string CallBackData(std::string_view data_name) const;
};
