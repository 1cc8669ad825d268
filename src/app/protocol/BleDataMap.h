#pragma once
// The device's frame kinds: data name <-> decimal kind id (byte 0 of a frame). Created on first use, never changed.
#include <functional>
#include <map>
#include <string>
#include <string_view>

class BleDataMap {
 public:
  enum class Kind { None, GameMode, CallBack, GameData, RiderData, JumpData, SpeedCtr, JumpCtr, RideScore, JumpScore };

  static inline const std::string GameMode{"GameMode"};
  static inline const std::string CallBack{"CallBack"};
  static inline const std::string GameData{"GameData"};
  static inline const std::string RiderData{"RiderData"};
  static inline const std::string JumpData{"JumpData"};
  static inline const std::string SpeedCtr{"SpeedCtr"};
  static inline const std::string JumpCtr{"JumpCtr"};
  static inline const std::string RideScore{"RideScore"};
  static inline const std::string JumpScore{"JumpScore"};

  static const BleDataMap& GetInstance();

  std::map<std::string, std::string, std::less<>> DataToIndex;
  std::map<std::string, std::string, std::less<>> IndexToData;

  // The kind whose id text is exactly `id` ("25", not "025"); Kind::None otherwise. Allocates nothing.
  static Kind KindOfId(std::string_view id);
  static Kind KindOfName(std::string_view name);
  // "" for Kind::None.
  static std::string_view IdOf(Kind kind);

 private:
  BleDataMap();
};
