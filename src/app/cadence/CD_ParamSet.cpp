#include "app/cadence/CD_ParamSet.h"

#include <utility>

#include "app/device/BleDeviceControll.h"
#include "app/language/UI_Language.h"
#include "app/protocol/ParamText.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

namespace {
void Put(engine::InputField* field, int32_t value) {
  if (field) field->SetText(std::to_string(value));
}
void Put(engine::InputField* field, const char* text) {
  if (field) field->SetText(text);
}
std::string TextOf(const engine::InputField* field) { return field ? field->text : std::string(); }
}  // namespace

void CD_ParamSet::Awake() {
  // Both pointers lead into the BleDeviceControll singleton, so the panel does not own them. Awake
  // has to run before GetParam, Update or SetParam, which dereference them.
  BleDeviceControll& c = BleDeviceControll::GetInstance();
  decice_1 = &c.decice_1;
  data_mode_1 = &c.data_mode_1;
}

void CD_ParamSet::GetParam() {
  decice_1->CallBackData(IsRunSet() ? "JumpCtr" : "SpeedCtr");
  Say(UI_Language::CadenceParamReading);
}

void CD_ParamSet::Update() {
  BleDataMode_t& data = decice_1->dataMode;
  if (!data.update_flag) return;
  // Cleared on reading, so one answer fills the fields once and does not overwrite the user's
  // typing on each later frame.
  data.update_flag = false;
  // Whichever block raised the flag, the fields show the latest values of this panel's own set.
  const auto& block = IsRunSet() ? data.JumpCtrData : data.SpeedCtrData;
  // The two sets order their values differently: FastSpeed is block[1] for run but block[3] for
  // ride.
  const Positions p = IsRunSet() ? kRunPositions : kRidePositions;
  Put(TrunSensitive, block[p.TrunSensitive]);
  Put(FastSpeed, block[p.FastSpeed]);
  Put(RunSpeed, block[p.RunSpeed]);
  Say(UI_Language::CadenceParamRead);
}

bool CD_ParamSet::SetParam() {
  const std::string t = TextOf(TrunSensitive), r = TextOf(RunSpeed), f = TextOf(FastSpeed);
  log().Info(r);
  // Each text goes into the frame as one byte: anything else would be refused or shift the block.
  for (auto [caption, text] : {std::pair{&UI_Language::CadenceTurnSensitivity, &t},
                               std::pair{&UI_Language::CadenceRunSpeed, &r},
                               std::pair{&UI_Language::CadenceFastSpeed, &f}}) {
    if (!ParamText::ByteError(*caption, *text).empty()) {
      // A caption is lower case; as the start of a message it takes a capital.
      std::string line = *caption + ": " + UI_Language::CadenceParamRange;
      if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
      Say(line);
      return false;
    }
  }
  const bool sent = IsRunSet() ? data_mode_1->d_JumpCtrParam.SendData(t, r, f)
                               : data_mode_1->d_SpeedCtrParam.SendData(t, r, f);
  if (!sent) {
    Say(IsRunSet() ? data_mode_1->d_JumpCtrParam.lastError : data_mode_1->d_SpeedCtrParam.lastError);
    return false;
  }
  Say(UI_Language::CadenceParamWritten);
  return true;
}

// Only fills the fields; nothing reaches the device until SetParam sends them.
void CD_ParamSet::ResetParam() {
  Put(RunSpeed, "30");
  Put(FastSpeed, IsRunSet() ? "90" : "80");
  Put(TrunSensitive, IsRunSet() ? "0" : "80");
  Say(UI_Language::CadenceParamDefaults);
}

void CD_ParamSet::SetMode(const std::string& mode) {
  Mode = mode;
  // Asks for the new set at once; the fields keep their old values until Update sees an answer.
  GetParam();
}

void CD_ParamSet::OnExit() { gameObject().Destroy(); }

void CD_ParamSet::Say(const std::string& text) {
  message_ = text;
  if (messageText) messageText->text = text;
}
