#pragma once
// What the run and ride screens share: the three live labels, the exercise clock that stops 20 s after the last
// counted movement, the parameter button, the exit back to the mode selector, the clearing of the device's
// stored score at the start (only once that score was read and dealt with) and the runner's summary line.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"
#include "wire/CloudRecords.h"

class BleDataMode;
class CD_ParamSet;
namespace engine {
class Text;
class Button;
class GameObject;
}  // namespace engine

class CD_SportMain : public engine::Component {
 public:
  static constexpr float kStopDelay = 20;

  engine::Template p_SetParam;
  engine::Template p_ModeSlect;
  engine::Text* RunTime = nullptr;
  engine::Text* RunScore = nullptr;
  engine::Text* RunLength = nullptr;
  // Says why the stored score was left on the device, when it was; set by the template.
  engine::Text* statusText = nullptr;
  engine::Button* exitButton = nullptr;
  std::string Mode;
  BleDataMode* data_mode_1 = nullptr;
  float stop_delay = kStopDelay;

  void Awake() override;
  void Update() override;
  void OnMessage(const std::string& name) override;

  void OnEndGame();
  // The panel it opened, or the one still open.
  CD_ParamSet* OnSetParam();
  void SetMode(const std::string& mode) { Mode = mode; }
  static std::string TimeSwitch(float totalSeconds);

  // Count, time and distance as the screen shows them, for the runner: "CD_RunMain steps=12 ...".
  std::string SummaryLine() const;
  // True when the screen cleared the device's stored score at its start.
  bool ClearedStoredScore() const { return cleared_; }

 protected:
  CD_SportMain(std::string mode, const char* className, const char* scoreSport, const char* countWord,
               float metresPerCount)
      : Mode(std::move(mode)),
        className_(className),
        scoreSport_(scoreSport),
        countWord_(countWord),
        metresPerCount_(metresPerCount) {}
  // Reads the device and counts; returns whether a movement was counted this frame.
  virtual bool Count() = 0;
  virtual int ShownCount() const = 0;
  virtual float SportSeconds() const = 0;
  virtual void AddSportSeconds(float dt) = 0;
  virtual void ClearStoredScore() = 0;
  // A standard sensor's running total: what it counted since the last call (the first call only takes the
  // total in, so what came before the screen opened is not counted).
  int32_t SensorCount(int64_t total);

 private:
  void Show();
  // The distance text: the standard sensor's own distance since the screen opened where it measures one,
  // else the count at the screen's metres per count.
  std::string DistanceText(int count) const;
  // Metres since the screen opened: the sensor's own distance where it measures one, else count × metres per count.
  double Metres(int count) const;
  // "Keyboard_Run" or "Keyboard_Ride": what a sensor must be able to play to count here.
  const char* ScreenMode() const;
  // A standard sensor in slot 1 of a kind this screen counts with (its distance and clock are used only then).
  bool SensorServesScreen() const;
  // The time the sensor itself measured since the screen opened.
  double SensorSeconds() const;
  double sensorSecondsAtStart_ = -1;
  // The play of a standard sensor that serves this screen as its record; none for a device that keeps its own
  // scores, a sensor that counts nothing here, or an empty play.
  std::optional<CloudSportData> SensorPlay() const;
  bool sensorPrimed_ = false;
  int64_t sensorTotal_ = 0;
  double sensorMetresAtStart_ = -1;

  const char* className_;
  const char* scoreSport_;
  const char* countWord_;
  float metresPerCount_;
  bool cleared_ = false;
  bool leaving_ = false;
  engine::WeakRef<CD_ParamSet> panelRef_;
};
