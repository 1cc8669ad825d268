// Plays bluetoothd with training devices on the system bus that DBUS_SYSTEM_BUS_ADDRESS names: each device
// answers a mode request (24, 23) with "Stepper" (23, 29, 0) and, while subscribed, notifies a reading that
// alternates 1, 0 twice a second. Runs until SIGTERM or SIGINT, or until the bus goes away.
#include <poll.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ble/testing/FakeBluez.h"

namespace {
volatile sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"bx-fake-bluez: a fake org.bluez with training devices, for tests and trying the app without hardware"};
  std::vector<std::string> devices;
  bool noAdapter = false, off = false;
  cli.add_option("--device", devices, "ADDRESS=NAME of a device that advertises (repeatable); NAME may be empty");
  cli.add_flag("--no-adapter", noAdapter, "Offer no adapter");
  cli.add_flag("--off", off, "The adapter is switched off");
  CLI11_PARSE(cli, argc, argv);

  platform::ble::testing::FakeBluez fake({.adapter = !noAdapter, .powered = !off});
  if (!fake.Error().empty()) {
    std::fprintf(stderr, "bx-fake-bluez: %s\n", fake.Error().c_str());
    return 1;
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  std::vector<std::string> addresses;
  for (const auto& d : devices) {
    const auto eq = d.find('=');
    const std::string address = d.substr(0, eq);
    addresses.push_back(address);
    if (eq == std::string::npos || eq + 1 == d.size())
      fake.AddDevice(address, std::nullopt);
    else
      fake.AddDevice(address, d.substr(eq + 1));
  }
  fake.onWrite = [&fake](const platform::ble::testing::FakeBluez::Write& w) {
    if (w.value == platform::ble::testing::FakeBluez::Bytes{24, 23}) fake.Notify(w.address, {23, 29, 0});
  };
  std::printf("bx-fake-bluez: ready\n");
  std::fflush(stdout);
  bool one = true;
  auto next = std::chrono::steady_clock::now();
  while (!stop) {
    if (!fake.Process()) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (now >= next) {
      next = now + std::chrono::milliseconds(500);
      for (const auto& a : addresses) {
        fake.Notify(a, {25, static_cast<uint8_t>(one ? 1 : 0), 128});
        // Sightings keep coming while the adapter discovers, as adverts do.
        if (fake.Discovering()) fake.Advertise(a);
      }
      one = !one;
    }
    pollfd fd{fake.Fd(), POLLIN, 0};
    ::poll(&fd, 1, 50);
  }
  return 0;
}
