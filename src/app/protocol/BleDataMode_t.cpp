/*
 * Decodes frame texts into plain fields, one kind per switch case. Each case checks the item count
 * and has FrameValues::Bytes read the values into a local buffer before it writes any field, so a
 * refused frame leaves the earlier values standing. Game data is also passed on through
 * receiveFun; the other kinds are left in the fields for readers to fetch.
 */
#include "app/protocol/BleDataMode_t.h"

#include <string>

#include "app/protocol/FrameValues.h"
#include "engine/Log.h"

BleDataMode_t::BleDataMode_t() : dataMap(&BleDataMap::GetInstance()), gameMap(&GameModeMap::GetInstance()) { Init(); }

// Resets the mode, the game value and both score pairs; ride, jump and control values keep their
// last contents.
void BleDataMode_t::Init() {
  gameMode.clear();
  gameData = 0;
  JumpScoreData = {0, 0};
  RiderScoreData = {0, 0};
}

void BleDataMode_t::DataDecoder(std::string_view data) { DataDecoder(DataText::Split(data)); }

void BleDataMode_t::DataDecoder(const DataItems& items) {
  if (items.size() < 3) return;
  using Kind = BleDataMap::Kind;
  // Large enough for the longest read below, the eight bytes of a score frame.
  int b[9];
  switch (BleDataMap::KindOfId(items[1])) {
    case Kind::GameData: {
      // Two leading items plus two bytes make four; longer frames pass and their extra items are
      // ignored.
      if (items.size() < 4 || !FrameValues::Bytes(items, 2, 2, b)) return;
      gameData = FrameValues::Offset16(b[0], b[1]);
      receiveFun(gameData);
      return;
    }
    case Kind::GameMode: {
      if (items.size() < 4 || !FrameValues::Bytes(items, 2, 2, b)) return;
      // An unlisted mode number keeps the previous mode.
      if (const std::string* name = GameModeMap::NameOfNumber(FrameValues::Unsigned16(b[0], b[1]))) gameMode = *name;
      return;
    }
    case Kind::RiderData: {
      // The count must match exactly here: UUID, kind and six bytes.
      if (items.size() != 8 || !FrameValues::Bytes(items, 2, 6, b)) return;
      // Scaling turns a raw 1500 into 1.5; the other two values use hundredths, so 250 becomes
      // 2.5.
      RideData[0] = static_cast<float>(FrameValues::Unsigned16(b[0], b[1])) * 0.001f;
      RideData[1] = static_cast<float>(FrameValues::Offset16(b[2], b[3])) * 0.01f;
      RideData[2] = static_cast<float>(FrameValues::Offset16(b[4], b[5])) * 0.01f;
      return;
    }
    case Kind::JumpData: {
      if (items.size() != 8 || !FrameValues::Bytes(items, 2, 6, b)) return;
      for (int k = 0; k < 6; ++k) JumpData[k] = b[k];
      return;
    }
    case Kind::SpeedCtr:
    case Kind::JumpCtr: {
      if (items.size() != 9 || !FrameValues::Bytes(items, 2, 7, b)) return;
      const bool ride = BleDataMap::KindOfId(items[1]) == Kind::SpeedCtr;
      auto& block = ride ? SpeedCtrData : JumpCtrData;
      for (int k = 0; k < 7; ++k) {
        block[k] = b[k];
        if (log) log->Info(std::string(ride ? "ride:" : "run:") + std::to_string(b[k]));
      }
      // Raised only after all seven values are stored, so the flag stands for a complete block.
      update_flag = true;
      return;
    }
    case Kind::RideScore:
    case Kind::JumpScore: {
      if (items.size() != 10 || !FrameValues::Bytes(items, 2, 8, b)) return;
      const bool ride = BleDataMap::KindOfId(items[1]) == Kind::RideScore;
      auto& score = ride ? RiderScoreData : JumpScoreData;
      // Bytes 0 to 3 form the first score and bytes 4 to 7 the second.
      score[0] = FrameValues::Int32(b);
      score[1] = FrameValues::Int32(b + 4);
      if (log) log->Info(std::string(ride ? "RiderScoreData:" : "JumpScoreData:") + std::to_string(score[1]));
      return;
    }
    default: return;
  }
}

std::string BleDataMode_t::CallBackData(std::string_view data_name) const {
  auto it = dataMap->DataToIndex.find(data_name);
  if (it == dataMap->DataToIndex.end()) return "";
  // Id 24 is the CallBack kind, so "GameData" yields "24,25"; an unknown name yields an empty text
  // instead of a request.
  return "24," + it->second;
}
