#pragma once
// The save panel of one score stored on a cadence device: shows sport, count, time and distance, and either
// uploads it as a sport record (through the outbox, so it is never lost) and then clears it on the device, or
// clears it without uploading. Each panel keeps its own score: two panels open at once never mix them up.
#include <array>
#include <cstdint>
#include <string>

#include "wire/CloudRecords.h"
#include "engine/Component.h"

class BleDataMode;
namespace engine {
class Text;
class Button;
}  // namespace engine

class CD_SaveScore : public engine::Component {
 public:
  static constexpr float kDeviceTimeUnit = 0.02341f;  // seconds per unit of the stored time

  engine::Text* SportTime = nullptr;
  engine::Text* SportScore = nullptr;
  engine::Text* SportLength = nullptr;
  engine::Text* SportType = nullptr;
  engine::Text* statusText = nullptr;
  engine::Button* saveButton = nullptr;
  engine::Button* discardButton = nullptr;
  BleDataMode* data_mode_1 = nullptr;
  std::string sportType = "Jump";

  void Awake() override;

  void SaveScore(const std::string& type, int32_t count, int32_t time);
  void OnExit();
  void OnDiscard();
  void onCloudCallBcak(const std::string& data);
  static std::string TimeSwitch(float totalSeconds);

  // The record OnExit sends: seconds, count, whole metres, the stored "_id", "Keyboard_Run"/"Keyboard_Ride" and
  // "Jump"/"Ride".
  CloudSportData Record() const;
  std::array<int32_t, 2> Score() const { return {count_, time_}; }
  bool IsBusy() const { return busy_; }

 private:
  bool IsRun() const { return sportType == "Jump"; }
  void ResetDeviceScore();
  void Finish(bool clearDevice);

  int32_t count_ = 0;
  int32_t time_ = 0;
  bool busy_ = false;
  bool keptOnDevice_ = false;
};
