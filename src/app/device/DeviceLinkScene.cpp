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

// Two decimals, so 1.5 gives "1.50". The largest floats need 39 digits before the point; snprintf
// then cuts the text to 31 characters instead of running past the buffer.
std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

class DeviceLinkProbe : public Component {
 public:
  // Caps on what is kept as text: later readings still count in the totals, while later devices
  // are left out of the list.
  static constexpr size_t kShownReadings = 40;
  static constexpr size_t kListedDevices = 20;

  // Ensure installs the link when the scene has none, so the probe works whether or not something
  // else set it up first.
  void Start() override {
    link_ = &DeviceLink::Ensure(scene());
    bootstrap_ = gameObject().GetComponent<DeviceBootstrap>();
    BleDeviceControll& ctl = BleDeviceControll::GetInstance();
    ctl.data_mode_1.d_GameData.SetReceiveFun(*this, [this](int32_t v) { readings_.Add(v); });
    if (bootstrap_)
      bootstrap_->onReport = [this](const std::string& key, const std::string& frame) {
        if (key == "BluetoothDeviceFound") {
          // value is address,name; each device is listed once, in the order first seen.
          if (found_.size() < kListedDevices && std::find(found_.begin(), found_.end(), frame) == found_.end())
            found_.push_back(frame);
          return;
        }
        // The message is taken from the scanner and not from the frame; it is shown in brackets
        // after the words.
        if (key == "InitializeError") initError_ = BleDeviceControll::GetInstance().scan.InitializeErrorText();
        if (key != "ReceiveDataDeviceAddress") return;
        const DataItems items = DataText::Split(frame);
        const auto& map = BleDataMap::GetInstance().IndexToData;
        // The second item of the frame is the key into the data map; a key without an entry is
        // counted as "unknown", so the total still covers it.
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
    if (readings_.count) {
      values = " (" + std::to_string(readings_.lo) + ".." + std::to_string(readings_.hi) + ", " +
               std::to_string(readings_.changes) + " changes): ";
      for (size_t i = 0; i < readings_.first.size(); ++i) values += (i ? "," : "") + std::to_string(readings_.first[i]);
      if (readings_.count > readings_.first.size()) values += ",...";
    }
    std::string devices;
    for (const auto& f : found_) {
      const size_t comma = f.find(',');
      devices += (devices.empty() ? "" : ", ") + f.substr(comma + 1) + " (" + f.substr(0, comma) + ")";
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
                              (initError_.empty() ? "" : " (" + initError_ + ")") + "; found " +
                              (devices.empty() ? "none" : devices) + "; slot 1 " + slot.State + "; mode " +
                              (slot.dataMode.gameMode.empty() ? "none" : slot.dataMode.gameMode) + "; frames " +
                              std::to_string(total) + (frames.empty() ? "" : " (" + frames + ")") + "; readings " +
                              std::to_string(readings_.count) + values + cadence);
  }

 private:
  DeviceLink* link_ = nullptr;
  DeviceBootstrap* bootstrap_ = nullptr;
  // Counters and the first readings only: a long run must not grow without bound.
  struct Readings {
    size_t count = 0, changes = 0;
    int32_t lo = 0, hi = 0, last = 0;
    std::vector<int32_t> first;
    // The first reading sets both ends of the range; starting from the zeros would wrongly pull 0
    // into it. A change is a difference from the reading just before, so 1, 2, 1 counts two.
    void Add(int32_t v) {
      if (count == 0) {
        lo = hi = v;
      } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (v != last) ++changes;
      }
      last = v;
      ++count;
      if (first.size() < kShownReadings) first.push_back(v);
    }
  };
  Readings readings_;
  std::vector<std::string> found_;
  std::string initError_;
  std::map<std::string, size_t> frames_;
};

void BuildDeviceLink(GameObject& root) {
  root.AddComponent<DeviceBootstrap>();
  root.AddComponent<DeviceLinkProbe>();
}

}  // namespace

void RegisterTemplates(TemplateRegistry& registry) { registry.Register("devicelink", BuildDeviceLink); }

}  // namespace device
