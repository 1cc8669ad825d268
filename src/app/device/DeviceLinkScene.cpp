#include "app/device/DeviceLinkScene.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceBootstrap.h"
#include "app/device/DeviceLink.h"
#include "app/protocol/BleDataMap.h"
#include "app/protocol/DataText.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

using namespace engine;

namespace device {
namespace {

std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

class DeviceLinkProbe : public Component {
 public:
  static constexpr size_t kShownReadings = 40;

  void Start() override {
    link_ = &DeviceLink::Ensure(scene());
    bootstrap_ = gameObject().GetComponent<DeviceBootstrap>();
    BleDeviceControll& ctl = BleDeviceControll::GetInstance();
    ctl.data_mode_1.d_GameData.SetReceiveFun(*this, [this](int32_t v) { readings_.push_back(v); });
    if (bootstrap_)
      bootstrap_->onReport = [this](const std::string& key, const std::string& frame) {
        if (key != "ReceiveDataDeviceAddress") return;
        const DataItems items = DataText::Split(frame);
        const auto& map = BleDataMap::GetInstance().IndexToData;
        auto it = map.find(items[1]);
        ++frames_[it == map.end() ? std::string("unknown") : it->second];
      };
  }

  void OnMessage(const std::string& name) override {
    if (name != "OnRunEnd" || !link_) return;
    BleDevice& slot = BleDeviceControll::GetInstance().decice_1;
    std::string words;
    if (bootstrap_)
      for (const auto& w : bootstrap_->wordsSeen) words += (words.empty() ? "" : ">") + w;
    std::string frames;
    size_t total = 0;
    for (const auto& [kind, n] : frames_) {
      frames += (frames.empty() ? "" : ", ") + kind + " " + std::to_string(n);
      total += n;
    }
    std::string values;
    if (!readings_.empty()) {
      int32_t lo = readings_[0], hi = readings_[0];
      size_t changes = 0;
      for (size_t i = 0; i < readings_.size(); ++i) {
        lo = std::min(lo, readings_[i]);
        hi = std::max(hi, readings_[i]);
        if (i && readings_[i] != readings_[i - 1]) ++changes;
      }
      values = " (" + std::to_string(lo) + ".." + std::to_string(hi) + ", " + std::to_string(changes) + " changes): ";
      for (size_t i = 0; i < readings_.size() && i < kShownReadings; ++i)
        values += (i ? "," : "") + std::to_string(readings_[i]);
      if (readings_.size() > kShownReadings) values += ",...";
    }
    const BleDataMode& items = BleDeviceControll::GetInstance().data_mode_1;
    std::string cadence;
    if (frames_.count(BleDataMap::RiderData))
      cadence += "; ride angle " + Fixed(items.d_RideData.angle) + " speed " + Fixed(items.d_RideData.speed);
    if (frames_.count(BleDataMap::JumpData)) {
      cadence += "; jump data";
      for (int32_t v : items.d_JumpData.JumpData) cadence += " " + std::to_string(v);
    }
    scene().shell().Report("devicelink: link " + link_->Describe() + "; words " + (words.empty() ? "none" : words) +
                              "; slot 1 " + slot.State + "; mode " +
                              (slot.dataMode.gameMode.empty() ? "none" : slot.dataMode.gameMode) + "; frames " +
                              std::to_string(total) + (frames.empty() ? "" : " (" + frames + ")") + "; readings " +
                              std::to_string(readings_.size()) + values + cadence);
  }

 private:
  DeviceLink* link_ = nullptr;
  DeviceBootstrap* bootstrap_ = nullptr;
  std::vector<int32_t> readings_;
  std::map<std::string, size_t> frames_;
};

void BuildDeviceLink(GameObject& root) {
  root.AddComponent<DeviceBootstrap>();
  root.AddComponent<DeviceLinkProbe>();
}

}  // namespace

void RegisterTemplates(TemplateRegistry& registry) { registry.Register("devicelink", BuildDeviceLink); }

}  // namespace device
