// A notification's way from the device to the decoded field over D-Bus: the fake BlueZ emits the Value change on
// a private bus, the BlueZ central reads it in Poll, and the command interface, slot and decoder turn it into
// gameData. Baselines in the same run: a bare D-Bus client receiving the same signal (the transport alone), and
// the same app path fed by the in-process fake central (no bus).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/device/BleDeviceControll.h"
#include "app/device/BleScan.h"
#include "app/device/BleTestData.h"
#include "app/device/UI_BluetoothInterface.h"
#include "platform/ble/BluezCentral.h"
#include "platform/ble/FakeCentral.h"
#include "platform/ble/testing/FakeBluez.h"
#include "platform/ble/testing/PrivateBus.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::ble::testing::FakeBluez;
const std::string kA = "C0:11:22:33:44:55";
const std::string kB = "C0:11:22:33:44:66";

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Bus, fake BlueZ with two devices, the central and the app's link over it, both slots connected and subscribed.
struct Rig {
  platform::ble::testing::PrivateBus bus;
  std::unique_ptr<FakeBluez> fake;
  std::unique_ptr<platform::ble::BluezCentral> central;
  std::unique_ptr<UI_BluetoothInterface> iface;
  std::unique_ptr<BleScan> scan;
  std::unique_ptr<BleDeviceControll> ctl;
  size_t decoded[2] = {0, 0};

  void Wait(int ms) {
    pollfd fds[2] = {{fake->Fd(), POLLIN, 0}, {central->BusFd(), POLLIN, 0}};
    ::poll(fds, 2, ms);
  }
  bool Pump(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (Clock::now() > end) return false;
      fake->Process();
      scan->SendData();
      iface->Poll();
      Wait(2);
    }
    return true;
  }
  bool Start() {
    if (!bus.Running()) return false;
    fake = std::make_unique<FakeBluez>();
    fake->AddDevice(kA, "VormekAnd_1");
    fake->AddDevice(kB, "VormekAnd_2");
    central = std::make_unique<platform::ble::BluezCentral>();
    iface = std::make_unique<UI_BluetoothInterface>(central.get());
    scan = std::make_unique<BleScan>(iface.get());
    ctl = std::make_unique<BleDeviceControll>(*scan, *iface);
    ctl->data_mode_1.d_GameData.SetReceiveFun([this](int32_t) { ++decoded[0]; });
    ctl->data_mode_2.d_GameData.SetReceiveFun([this](int32_t) { ++decoded[1]; });
    ctl->decice_1.Scan();
    if (!Pump([&] { return scan->State == "Scan"; })) return false;
    ctl->decice_1.Connect(DeviceFound{"VormekAnd_1", kA});
    ctl->decice_2.Connect(DeviceFound{"VormekAnd_2", kB});
    return Pump([&] { return ctl->decice_1.State == "Connected" && ctl->decice_2.State == "Connected"; });
  }
  ~Rig() {
    ctl.reset();
    scan.reset();
    iface.reset();
    central.reset();
    fake.reset();
  }
};

void BM_NotificationToDecodedField(benchmark::State& state) {
  Rig rig;
  if (!rig.Start()) {
    state.SkipWithError("the private bus or the fake BlueZ did not come up");
    return;
  }
  // The transport alone: a bare client on the same bus matching the same signal.
  auto bare = sdbus::createSystemBusConnection();
  size_t bareSeen = 0;
  sdbus::Slot match = bare->addMatch(
      "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path_namespace='/org/bluez'",
      [&](sdbus::Message&) { ++bareSeen; });
  const int bareFd = bare->getEventLoopPollData().fd;
  std::vector<double> full, transport, inProcess;
  platform::ble::FakeCentral local;
  UI_BluetoothInterface localIface(&local);
  BleScan localScan(&localIface);
  BleDeviceControll localCtl(localScan, localIface);
  size_t localDecoded = 0;
  localCtl.data_mode_1.d_GameData.SetReceiveFun([&](int32_t) { ++localDecoded; });
  localCtl.decice_1.Connect(DeviceFound{"VormekAnd_1", kA});
  localScan.SendData();
  local.Discover(kA, BleTestData::service_a, BleTestData::characteristic_a);
  local.Poll();
  localScan.SendData();
  local.CompleteSubscribe(kA, BleTestData::characteristic_a);
  local.Poll();
  uint8_t v = 0;
  for (auto _ : state) {
    v ^= 1;
    const size_t before = rig.decoded[0], bareBefore = bareSeen;
    const auto t0 = Clock::now();
    rig.fake->Notify(kA, {25, v, 128});
    Clock::time_point tBare{}, tFull{};
    while (tBare == Clock::time_point{} || tFull == Clock::time_point{}) {
      pollfd fds[2] = {{bareFd, POLLIN, 0}, {rig.central->BusFd(), POLLIN, 0}};
      ::poll(fds, 2, 1000);
      if (tBare == Clock::time_point{}) {
        while (bare->processPendingRequest()) {
        }
        if (bareSeen > bareBefore) tBare = Clock::now();
      }
      if (tFull == Clock::time_point{}) {
        rig.iface->Poll();
        if (rig.decoded[0] > before) tFull = Clock::now();
      }
    }
    full.push_back(Us(tFull - t0));
    transport.push_back(Us(tBare - t0));
    const auto l0 = Clock::now();
    local.Notify(kA, BleTestData::characteristic_a, {25, v, 128});
    local.Poll();
    inProcess.push_back(Us(Clock::now() - l0));
    benchmark::DoNotOptimize(localDecoded);
  }
  auto median = [](std::vector<double> x) {
    std::sort(x.begin(), x.end());
    return x.empty() ? 0.0 : x[x.size() / 2];
  };
  const double f = median(full), t = median(transport), i = median(inProcess);
  state.counters["bluez_us"] = f;
  state.counters["bare_dbus_us"] = t;
  state.counters["in_process_us"] = i;
  state.counters["added_us"] = f - t;
  state.counters["ratio_vs_bare_dbus"] = t > 0 ? f / t : 0;
}
BENCHMARK(BM_NotificationToDecodedField)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Two devices notifying 100 times a second each while the app runs 100 frames a second: after every frame the
// notifications sent so far must all be decoded (no backlog that grows).
void BM_TwoDevices200PerSecond(benchmark::State& state) {
  Rig rig;
  if (!rig.Start()) {
    state.SkipWithError("the private bus or the fake BlueZ did not come up");
    return;
  }
  size_t sent = 0, maxBacklog = 0, frames = 0;
  for (auto _ : state) {
    // One 10 ms frame: each device notifies once (the 200/s in all), the frame polls, the backlog is read.
    const auto frameEnd = Clock::now() + std::chrono::milliseconds(10);
    rig.fake->Notify(kA, {25, static_cast<uint8_t>(sent & 1), 128});
    rig.fake->Notify(kB, {25, static_cast<uint8_t>(sent & 1), 128});
    sent += 2;
    while (Clock::now() < frameEnd) {
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(frameEnd - Clock::now()).count());
      pollfd fd{rig.central->BusFd(), POLLIN, 0};
      ::poll(&fd, 1, std::max(left, 0));
      rig.iface->Poll();
    }
    ++frames;
    maxBacklog = std::max(maxBacklog, sent - rig.decoded[0] - rig.decoded[1]);
  }
  const size_t decoded = rig.decoded[0] + rig.decoded[1];
  state.counters["sent"] = static_cast<double>(sent);
  state.counters["max_backlog_after_frame"] = static_cast<double>(maxBacklog);
  // Decoded against sent in the same run: 1 means nothing was left behind.
  state.counters["decoded_ratio"] = sent ? static_cast<double>(decoded) / static_cast<double>(sent) : 0;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_TwoDevices200PerSecond)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
