// Frame texts into one device's decoded state: a refused frame (too short, an unknown kind, a value that is not a byte)
// changes nothing, decoding from the text and from its split items agree, and a frame decoded twice leaves
// the same state as once.
#include <string>
#include <tuple>

#include "FuzzCheck.h"
#include "app/protocol/BleDataMap.h"
#include "app/protocol/BleDataMode_t.h"
#include "app/protocol/DataText.h"

namespace {

auto State(const BleDataMode_t& d) {
  return std::tie(d.gameMode, d.gameData, d.RideData, d.JumpData, d.SpeedCtrData, d.JumpCtrData, d.JumpScoreData,
                  d.RiderScoreData, d.update_flag);
}

// A state that differs from the defaults everywhere, so a stray write is seen.
void Prime(BleDataMode_t& d) {
  d.gameMode = "Stepper";
  d.gameData = 77;
  d.RideData = {1.5f, 2.5f, 3.5f};
  d.JumpData = {1, 2, 3, 4, 5, 6};
  d.SpeedCtrData = {7, 6, 5, 4, 3, 2, 1};
  d.JumpCtrData = {9, 9, 9, 9, 9, 9, 9};
  d.JumpScoreData = {12, 34};
  d.RiderScoreData = {56, 78};
  d.update_flag = false;
}

// Every kind carries at least two bytes after its id; without them, or with an unknown id, nothing is read.
bool Refusable(std::string_view text) {
  const auto items = DataText::SplitAll(text);
  if (items.size() < 4) return true;
  const auto kind = BleDataMap::KindOfId(items[1]);
  if (kind == BleDataMap::Kind::None || kind == BleDataMap::Kind::CallBack) return true;
  int b = 0;
  return !DataText::ParseByte(items[2], b) || !DataText::ParseByte(items[3], b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Text(data, size));
  BleDataMode_t a, b, twice;
  Prime(a);
  Prime(b);
  Prime(twice);
  BleDataMode_t untouched;
  Prime(untouched);

  a.DataDecoder(text);
  b.DataDecoder(DataText::Split(text));
  FUZZ_CHECK(State(a) == State(b));

  if (Refusable(text)) FUZZ_CHECK(State(a) == State(untouched));

  twice.DataDecoder(text);
  twice.DataDecoder(text);
  // Listener-free decoding is a pure overwrite of the kind's fields.
  FUZZ_CHECK(State(twice) == State(a));
  return 0;
}
