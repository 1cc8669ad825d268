#pragma once
// The stepper calibration screen: measures the smallest and largest reading while the user steps through the
// device's travel, previews the result on a plane, and stores the offset and scale that map that range onto
// the screen width. A measurement without a usable range is refused and the stored values stay.
#include <limits>
#include <string>

#include "app/framework/PW_Filter2.h"
#include "engine/Component.h"
#include "engine/Template.h"

class BleDataMode_t;
class PW_Plane;
namespace engine {
class Text;
}

class PWUI_Adjust : public engine::Component {
 public:
  // Readings are whole units: less travel than one unit is a stepper standing still (and a scale of
  // half width / 0.001, which throws the plane off the screen at the slightest noise).
  static constexpr float kMinRange = 1;

  engine::Template p_UIG_Stepper;
  BleDataMode_t* dataMode = nullptr;
  PW_Plane* plane = nullptr;
  float x_offset = 0;
  float x_scale = 1;
  float x_min = 10000;
  float x_max = -10000;
  PW_Filter2 filter;
  float screenWidth = 1;

  // Labels set by the template: the measured values and the outcome of the last store.
  engine::Text* valuesText = nullptr;
  engine::Text* messageText = nullptr;

  void Start() override;
  void Update() override;

  void OnReset();
  // Stores and returns to the stepper menu; false (with a message on screen) when nothing usable was measured.
  bool OnStor();
  const std::string& Message() const { return message_; }

 private:
  void ShowMessage(std::string text, bool success = false);
  std::string message_;
};
