#pragma once
// The parameter panel of a cadence device: reads the speed parameters of the run set ("JumpCtr") or the ride set
// ("SpeedCtr") of the device in slot 1 into three fields, writes edited values back, and fills in defaults.
// Each field must hold a whole number 0 to 255 before anything is written; the panel says which one does not.
#include <string>

#include "engine/Component.h"

class BleDevice;
class BleDataMode;
namespace engine {
class InputField;
class Text;
}  // namespace engine

class CD_ParamSet : public engine::Component {
 public:
  // Where each field sits in a block of seven.
  struct Positions {
    int TrunSensitive, FastSpeed, RunSpeed;
  };
  static constexpr Positions kRunPositions{0, 1, 3};
  static constexpr Positions kRidePositions{0, 3, 2};

  engine::InputField* RunSpeed = nullptr;
  engine::InputField* FastSpeed = nullptr;
  engine::InputField* TrunSensitive = nullptr;
  // What the panel last did or refused; set by the template.
  engine::Text* messageText = nullptr;
  BleDevice* decice_1 = nullptr;
  BleDataMode* data_mode_1 = nullptr;
  std::string Mode = "Run";

  void Awake() override;
  void Update() override;

  void GetParam();
  // False (with the reason shown) when a field is not a whole number 0 to 255; nothing is sent then.
  bool SetParam();
  void ResetParam();
  void SetMode(const std::string& mode);
  void OnExit();

  bool IsRunSet() const { return Mode == "Run"; }
  const std::string& Message() const { return message_; }

 private:
  void Say(const std::string& text);
  std::string message_;
};
