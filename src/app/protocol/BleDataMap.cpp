/*
 * Holds the one table of frame kinds and answers lookups between name, id and kind. The two string
 * maps are filled from the table when the singleton is first requested; the static lookups work on
 * the constant table or a switch and need no instance.
 */
#include "app/protocol/BleDataMap.h"

#include <array>
#include <utility>

namespace {
struct Entry {
  std::string_view name;
  std::string_view id;
  BleDataMap::Kind kind;
};
// A new kind needs an entry here, an enumerator in Kind and a case in KindOfId, since that switch
// repeats these ids.
constexpr std::array<Entry, 9> kEntries{{
    {"GameMode", "23", BleDataMap::Kind::GameMode},
    {"CallBack", "24", BleDataMap::Kind::CallBack},
    {"GameData", "25", BleDataMap::Kind::GameData},
    {"RiderData", "20", BleDataMap::Kind::RiderData},
    {"JumpData", "29", BleDataMap::Kind::JumpData},
    {"SpeedCtr", "35", BleDataMap::Kind::SpeedCtr},
    {"JumpCtr", "40", BleDataMap::Kind::JumpCtr},
    {"RideScore", "39", BleDataMap::Kind::RideScore},
    {"JumpScore", "42", BleDataMap::Kind::JumpScore},
}};
}  // namespace

BleDataMap::BleDataMap() {
  for (const auto& e : kEntries) DataToIndex.emplace(std::string(e.name), std::string(e.id));
  // Built from the finished forward map, so both directions agree as long as no id occurs twice;
  // emplace would keep only the first name.
  for (const auto& [name, id] : DataToIndex) IndexToData.emplace(id, name);
}

const BleDataMap& BleDataMap::GetInstance() {
  static const BleDataMap instance;
  return instance;
}

BleDataMap::Kind BleDataMap::KindOfId(std::string_view id) {
  // Every id is two digits; this runs once per notified frame.
  if (id.size() != 2 || id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9') return Kind::None;
  // Two digit characters become a number: "25" gives 2 * 10 + 5 = 25, hence GameData.
  switch ((id[0] - '0') * 10 + (id[1] - '0')) {
    case 23: return Kind::GameMode;
    case 24: return Kind::CallBack;
    case 25: return Kind::GameData;
    case 20: return Kind::RiderData;
    case 29: return Kind::JumpData;
    case 35: return Kind::SpeedCtr;
    case 40: return Kind::JumpCtr;
    case 39: return Kind::RideScore;
    case 42: return Kind::JumpScore;
    default: return Kind::None;
  }
}

BleDataMap::Kind BleDataMap::KindOfName(std::string_view name) {
  // A linear scan is enough for so short a table, and it compares views without creating strings.
  for (const auto& e : kEntries)
    if (e.name == name) return e.kind;
  return Kind::None;
}

std::string_view BleDataMap::IdOf(Kind kind) {
  for (const auto& e : kEntries)
    if (e.kind == kind) return e.id;
  return {};
}
