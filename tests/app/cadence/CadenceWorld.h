#pragma once
// The score test world with the cadence templates, a stand-in mode selector, and helpers that play device
// frames into slot 1 and read back the device writes queued for it.
#include <string>
#include <vector>

#include "app/cadence/CD_ScoreLedger.h"
#include "app/cadence/CadenceTemplates.h"
#include "app/menus/MenuTemplates.h"
#include "app/device/BleTestData.h"
#include "app/device/E_BluetoothBack.h"
#include "app/framework/score/ScoreTestWorld.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

class ModeSlectStandIn : public engine::Component {};

class CadenceWorld : public ScoreTestWorld {
 protected:
  void SetUp() override {
    ScoreTestWorld::SetUp();
    CD_ScoreLedger::Reset();
    UI_Language::SelectChinese();
    auto& reg = scene->templates();
    menus::RegisterTemplates(reg);  // the cadence menu carries the stored-score reader
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<ModeSlectStandIn>(); });
    cadence::RegisterTemplates(reg);
    screens = &scene->CreateObject("Screens");
  }
  void TearDown() override {
    CD_ScoreLedger::Reset();
    UI_Language::SelectChinese();
    ScoreTestWorld::TearDown();
  }
  BleDevice& Slot1() { return BleDeviceControll::GetInstance().decice_1; }
  BleDataMode& Items1() { return BleDeviceControll::GetInstance().data_mode_1; }
  void Connect(const std::string& mode = "Keyboard_Run") { ScriptSlot(1, mode, 0); }
  engine::GameObject* Open(const std::string& name) { return scene->Instantiate(name, screens); }
  // A notified frame of these byte values, as slot 1 receives it.
  void Notify(const std::vector<int>& bytes) {
    std::string text = BleTestData::characteristic_a;
    for (int b : bytes) text += "," + std::to_string(b);
    Slot1().ReceiveData(E_BluetoothBack::ReceiveDataDeviceAddress, Slot1().Address(), text);
  }
  void NotifyScore(int kind, int32_t count, int32_t time) {
    std::vector<int> f{kind};
    for (int32_t v : {count, time})
      for (int k = 0; k < 4; ++k) f.push_back(static_cast<int>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff));
    Notify(f);
  }
  void NotifyAngle(float radians) {
    const int raw = static_cast<int>(radians * 1000 + 0.5f);
    Notify({20, raw & 0xff, raw >> 8, 0, 128, 0, 128});
  }
  void NotifySteps(int counter) { Notify({29, 75, 0, counter & 0xff, 0, 0, 0}); }
  // The data texts written to the device since the last call, without service and characteristic.
  std::vector<std::string> Writes() {
    std::vector<std::string> out;
    const std::string head = BleTestData::service_a + "," + BleTestData::characteristic_a + ",";
    auto& q = BleDeviceControll::GetInstance().scan.send_datas;
    for (auto& e : q)
      if (e[2].rfind(head, 0) == 0) out.push_back(e[2].substr(head.size()));
    q.clear();
    return out;
  }
  static bool Has(const std::vector<std::string>& writes, const std::string& text) {
    for (auto& w : writes)
      if (w == text) return true;
    return false;
  }
  static std::string TextOf(engine::GameObject& root, const std::string& name) {
    engine::GameObject* o = root.FindDeep(name);
    if (!o) return "<no " + name + ">";
    auto* t = o->GetComponent<engine::Text>();
    return t ? t->text : "<no text>";
  }
  void Tick(double dt = 0.01) { scene->Tick(dt); }

  engine::GameObject* screens = nullptr;
};
