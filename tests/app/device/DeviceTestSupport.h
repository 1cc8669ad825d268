#pragma once
// Shared pieces of the device-link tests: a recording link, a fixture that gives each test fresh process-wide
// instances and a scene on the simulated clock, and frame texts.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/device/BleLink.h"
#include "app/device/BleTestData.h"
#include "app/device/DeviceSingletons.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

using Triple = std::array<std::string, 3>;
using Triples = std::vector<Triple>;

class RecordingLink : public BleLink {
 public:
  void SetReceiveFun(ReceiveFun fun) override { receiver = std::move(fun); }
  void SendData(const std::string& a, const std::string& b, const std::string& c) override { sent.push_back({a, b, c}); }
  void Report(const std::string& a, const std::string& b, const std::string& c) {
    if (receiver) receiver(a, b, c);
  }
  Triples sent;
  ReceiveFun receiver;
};

inline std::string FrameText(std::initializer_list<int> bytes) {
  std::string s = BleTestData::characteristic_a;
  for (int b : bytes) s.append(",").append(std::to_string(b));
  return s;
}

inline std::string Uuids() { return BleTestData::service_a + "," + BleTestData::characteristic_a; }

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceSingletons::Reset();
    log.Capture();
    prefs = std::make_unique<engine::Prefs>(log);
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, prefs.get(), nullptr, nullptr});
  }
  void TearDown() override {
    scene.reset();
    DeviceSingletons::Reset();
  }
  // Steps the scene by frames of dt until `seconds` have passed.
  void Run(double seconds, double dt = 0.01) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) scene->Tick(dt);
  }

  engine::Log log;
  std::unique_ptr<engine::Prefs> prefs;
  std::unique_ptr<engine::Scene> scene;
};
