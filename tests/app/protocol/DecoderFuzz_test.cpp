// Random, truncated and mutated frame texts through the decoder and the data items, checked against a plain
// reference model: invalid frames change no field, valid ones decode as the model says.
#include <gtest/gtest.h>

#include <random>

#include "FrameHelpers.h"
#include "RecordingSlot.h"
#include "app/protocol/BleDataMode.h"
#include "app/protocol/BleDataMode_t.h"

namespace {

struct State {
  std::string gameMode;
  int32_t gameData = 0;
  std::array<float, 3> ride{};
  std::array<int32_t, 6> jump{};
  std::array<int32_t, 7> speed{}, run{};
  std::array<int32_t, 2> jumpScore{}, rideScore{};
  bool flag = false;
  int decoderCalls = 0;
  // The items.
  std::string iMode, iModeState = "Ideal";
  int32_t iData = 0;
  std::string iDataState = "Ideal";
  float angle = 0, speedV = 0, acc = 0;
  std::array<int32_t, 6> iJump{};
  std::array<int32_t, 7> iSpeed{}, iRun{};
  std::array<int32_t, 2> iJumpScore{}, iRideScore{};
  int itemCalls = 0;
  bool operator==(const State&) const = default;
};

std::vector<std::string> SplitRef(const std::string& s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

bool ByteRef(const std::string& s, int& v) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  size_t i = 0;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  if (s.size() - i > 3) return false;
  v = std::stoi(s.substr(i));
  return v <= 255;
}

bool BytesRef(const std::vector<std::string>& it, size_t n, std::vector<int>& b) {
  b.assign(n, 0);
  for (size_t k = 0; k < n; ++k)
    if (!ByteRef(it[2 + k], b[k])) return false;
  return true;
}

const char* ModeRef(int n) {
  switch (n) {
    case 6: return "Keyboard_Ride";
    case 9: return "Keyboard_Run";
    case 28: return "HandGrip";
    case 29: return "Stepper";
    case 30: return "JumpJump";
  }
  return nullptr;
}

int32_t Le32(const std::vector<int>& b, size_t o) {
  uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<uint32_t>(b[o + k]);
  return static_cast<int32_t>(u);
}

void Model(const std::string& text, State& s) {
  const auto it = SplitRef(text);
  if (it.size() < 3) return;
  const std::string& kind = it[1];
  const size_t n = it.size();
  std::vector<int> b;
  // Decoder.
  if (kind == "25" && n >= 4 && BytesRef(it, 2, b)) {
    s.gameData = b[0] + 256 * b[1] - 32768;
    ++s.decoderCalls;
  } else if (kind == "23" && n >= 4 && BytesRef(it, 2, b)) {
    if (const char* m = ModeRef(b[0] + 256 * b[1])) s.gameMode = m;
  } else if (kind == "20" && n == 8 && BytesRef(it, 6, b)) {
    s.ride = {static_cast<float>(b[0] + 256 * b[1]) * 0.001f, static_cast<float>(b[2] + 256 * b[3] - 32768) * 0.01f,
              static_cast<float>(b[4] + 256 * b[5] - 32768) * 0.01f};
  } else if (kind == "29" && n == 8 && BytesRef(it, 6, b)) {
    for (int k = 0; k < 6; ++k) s.jump[k] = b[k];
  } else if ((kind == "35" || kind == "40") && n == 9 && BytesRef(it, 7, b)) {
    for (int k = 0; k < 7; ++k) (kind == "35" ? s.speed : s.run)[k] = b[k];
    s.flag = true;
  } else if ((kind == "39" || kind == "42") && n == 10 && BytesRef(it, 8, b)) {
    (kind == "39" ? s.rideScore : s.jumpScore) = {Le32(b, 0), Le32(b, 4)};
  }
  // Items.
  if (kind == "23" && n == 4 && BytesRef(it, 2, b)) {
    if (const char* m = ModeRef(b[0] + 256 * b[1])) {
      s.iMode = m;
      s.iModeState = "Update";
    }
  } else if (kind == "25" && n == 4 && BytesRef(it, 2, b)) {
    s.iData = b[0] + 256 * b[1] - 32768;
    s.iDataState = "Update";
    ++s.itemCalls;
  } else if (kind == "20" && n == 8 && BytesRef(it, 6, b)) {
    s.angle = static_cast<float>(b[0] + 256 * b[1]) * 0.001f;
    s.speedV = static_cast<float>(b[2] + 256 * b[3] - 32768) * 0.01f;
    s.acc = static_cast<float>(b[4] + 256 * b[5] - 32768) * 0.01f;
  } else if (kind == "29" && n == 8 && BytesRef(it, 6, b)) {
    for (int k = 0; k < 6; ++k) s.iJump[k] = b[k];
  } else if ((kind == "35" || kind == "40") && n == 9 && BytesRef(it, 7, b)) {
    for (int k = 0; k < 7; ++k) (kind == "35" ? s.iSpeed : s.iRun)[k] = b[k];
  } else if ((kind == "39" || kind == "42") && n == 10 && BytesRef(it, 8, b)) {
    (kind == "39" ? s.iRideScore : s.iJumpScore) = {Le32(b, 0), Le32(b, 4)};
  }
}

State Take(const BleDataMode_t& d, const BleDataMode& m, int decoderCalls, int itemCalls) {
  State s;
  s.gameMode = d.gameMode;
  s.gameData = d.gameData;
  s.ride = d.RideData;
  s.jump = d.JumpData;
  s.speed = d.SpeedCtrData;
  s.run = d.JumpCtrData;
  s.jumpScore = d.JumpScoreData;
  s.rideScore = d.RiderScoreData;
  s.flag = d.update_flag;
  s.decoderCalls = decoderCalls;
  s.iMode = m.d_GameMode.gameMode;
  s.iModeState = m.d_GameMode.dState;
  s.iData = m.d_GameData.gameData;
  s.iDataState = m.d_GameData.dState;
  s.angle = m.d_RideData.angle;
  s.speedV = m.d_RideData.speed;
  s.acc = m.d_RideData.acc;
  s.iJump = m.d_JumpData.JumpData;
  s.iSpeed = m.d_SpeedCtrParam.SpeedCtrParam;
  s.iRun = m.d_JumpCtrParam.JumpCtrParam;
  s.iJumpScore = m.d_JumpScore.JumpScore;
  s.iRideScore = m.d_RiderScore.RiderScore;
  s.itemCalls = itemCalls;
  return s;
}

std::string RandomFrame(std::mt19937& rng) {
  static const int kinds[] = {23, 24, 25, 20, 29, 35, 40, 39, 42, 7, 255};
  static const int lengths[] = {3, 3, 3, 7, 7, 8, 8, 9, 9, 3, 3};
  const size_t k = rng() % std::size(kinds);
  int len = lengths[k];
  if (rng() % 2) len += static_cast<int>(rng() % 5) - 2;  // half of them near, not at, the right length
  if (len < 0) len = 0;
  std::string s = (rng() % 8 == 0) ? std::string("x") : kUuid;
  if (len > 0) s.append(",").append(std::to_string(kinds[k]));
  for (int i = 1; i < len; ++i) {
    const uint32_t pick = rng() % 40;
    // Mostly small bytes so the mode and reading tables are hit, sometimes any byte.
    const int v = pick < 20 ? static_cast<int>(rng() % 32) : static_cast<int>(rng() % 256);
    s.append(",").append(std::to_string(v));
  }
  return s;
}

std::string Mutate(std::string s, std::mt19937& rng) {
  static const std::string alphabet = "0123456789,,,-+ ax.\t9999";
  switch (rng() % 6) {
    case 0: return s.substr(0, rng() % (s.size() + 1));  // truncated
    case 1:
      if (!s.empty()) s[rng() % s.size()] = alphabet[rng() % alphabet.size()];
      return s;
    case 2: s.insert(s.begin() + static_cast<long>(rng() % (s.size() + 1)), alphabet[rng() % alphabet.size()]); return s;
    case 3:
      if (!s.empty()) s.erase(s.begin() + static_cast<long>(rng() % s.size()));
      return s;
    case 4: {
      std::string junk;
      const size_t n = rng() % 40;
      for (size_t i = 0; i < n; ++i) junk += static_cast<char>(rng() % 256);
      return junk;
    }
    default: return s + "," + std::string(rng() % 30, '9');
  }
}

TEST(DecoderFuzz, HundredThousandFramesAgreeWithTheReferenceModel) {
  std::mt19937 rng(20240611);
  RecordingSlot slot;
  BleDataMode items(slot);
  BleDataMode_t decoder;
  int decoderCalls = 0, itemCalls = 0;
  decoder.SetReceiveFun([&](int32_t) { ++decoderCalls; });
  items.d_GameData.SetReceiveFun([&](int32_t) { ++itemCalls; });
  State model = Take(decoder, items, 0, 0);
  int valid = 0, mismatches = 0;
  for (int i = 0; i < 100000; ++i) {
    std::string text = RandomFrame(rng);
    if (rng() % 2) text = Mutate(text, rng);
    const State before = model;
    Model(text, model);
    if (!(model == before)) ++valid;
    decoder.DataDecoder(text);
    slot.receiver(text);
    const State got = Take(decoder, items, decoderCalls, itemCalls);
    if (!(got == model)) {
      ADD_FAILURE() << "frame " << i << ": \"" << text << "\" decoded unlike the model";
      if (++mismatches > 5) break;
      model = got;
    }
  }
  EXPECT_GT(valid, 25000) << "the generator must reach the decoding paths, not only the refusals";
  EXPECT_TRUE(slot.sent.empty()) << "decoding never writes to the device";
}

}  // namespace
