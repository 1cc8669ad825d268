#pragma once
// A headless scene for the tallies, panels and games: captured log, in-memory preferences, settings, fresh
// device slots and tallies, a scripted upload transport and an outbox in a temporary folder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceSingletons.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/upload/UploadTransport.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"

// Answers uploads as scripted: each Post takes the next reply (default "{\"state\":\"add_success\"}"), either at
// once or, with holdReplies, only when Release() is called.
class ScriptedTransport : public UploadTransport {
 public:
  struct Sent {
    std::string path;
    std::string body;
    std::string reply;
  };
  std::deque<std::string> replies;
  std::vector<Sent> sent;
  bool holdReplies = false;

  engine::Routine Post(std::string path, std::string body, Done done) override {
    std::string reply = "{\"state\":\"add_success\"}";
    if (!replies.empty()) {
      reply = replies.front();
      replies.pop_front();
    }
    sent.push_back({path, body, reply});
    auto released = std::make_shared<bool>(!holdReplies);
    waiting_.push_back(released);
    std::function<bool()> isReleased = [released] { return *released; };  // g++ 12: no capturing temporary
    co_await engine::WaitUntil(isReleased);
    if (done) done(reply);
  }
  void Release() {
    for (auto& w : waiting_) *w = true;
    waiting_.clear();
  }
  // Bodies of the posts that got a reply other than "Error".
  std::vector<std::string> Delivered() const {
    std::vector<std::string> out;
    for (auto& s : sent)
      if (s.reply != "Error") out.push_back(s.body);
    return out;
  }

 private:
  std::vector<std::shared_ptr<bool>> waiting_;
};

class ScoreTestWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    PW_Score::gameType = "PlaneWar";
    PW_Score::sportType = "Stepper";
    log.Capture();
    dir = std::filesystem::temp_directory_path() /
          ("bx-score-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    settings.Set("device", "scripted");
    settings.Set("outboxFile", (dir / "outbox.json").string());
    settings.Set("pwSeed", "7");
    MakeScene();
  }
  void TearDown() override {
    scene.reset();
    DeviceSingletons::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A fresh scene on the same settings, preferences and outbox file: the app started again.
  void MakeScene() {
    scene.reset();
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, &audio, &shell});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<UploadTransport>(&transport);
  }
  // Marks a slot connected with this mode and reading, as a decoded device would leave it.
  void ScriptSlot(int slot, const std::string& mode, int32_t data) {
    BleDevice& d = slot == 1 ? BleDeviceControll::GetInstance().decice_1 : BleDeviceControll::GetInstance().decice_2;
    d.State = E_BleDeviceState::Connected;
    d.dataMode.gameMode = mode;
    d.dataMode.gameData = data;
  }
  void SetReading(int slot, int32_t data) {
    BleDevice& d = slot == 1 ? BleDeviceControll::GetInstance().decice_1 : BleDeviceControll::GetInstance().decice_2;
    d.dataMode.gameData = data;
  }
  void Run(double seconds, double dt = 0.01) {
    const auto frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) scene->Tick(dt);
  }
  template <class T>
  size_t Count() const {
    return scene->FindObjectsOfType<T>().size();
  }
  size_t CountShots() const {
    size_t n = 0;
    for (auto& r : audio.History())
      if (r.clip == "pw_shoot") ++n;
    return n;
  }

  engine::Log log;
  engine::Prefs prefs{log};
  engine::SilentAudioBackend audio;
  engine::RecordingShell shell;
  Settings settings{log};
  ScriptedTransport transport;
  std::filesystem::path dir;
  std::unique_ptr<engine::Scene> scene;
};
