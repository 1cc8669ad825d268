#pragma once
// The score test world with Grip Jump's templates, a stand-in for the menu it returns to, and helpers to
// hold W, squeeze the grips and follow what the jumper reports.
#include <cmath>
#include <string>
#include <vector>

#include "app/framework/score/ScoreTestWorld.h"
#include "app/games/gripjump/GJ_Cube.h"
#include "app/games/gripjump/GJ_GameMain.h"
#include "app/games/gripjump/GJ_Jumper.h"
#include "app/games/gripjump/GripJumpTemplates.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

class GripJumpMenuStandIn : public engine::Component {};

class GripJumpWorld : public ScoreTestWorld {
 protected:
  struct Heard {
    std::string word;
    engine::Vec3 shown;  // the jumper's displayed position when it reported
    double time;
  };

  void SetUp() override {
    ScoreTestWorld::SetUp();
    PW_Score::gameType = "GripJump";
    PW_Score::sportType = "HandGrip";
    settings.Set("gjSeed", "3");
    auto& reg = scene->templates();
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<GripJumpMenuStandIn>(); });
    gripjump::RegisterTemplates(reg);
    screens = &scene->CreateObject("Screens");
  }

  // Opens the game with both grips connected and released; the jumper has not landed yet.
  GJ_GameMain& StartGame() {
    ScriptSlot(1, "HandGrip", 0);
    ScriptSlot(2, "HandGrip", 0);
    engine::GameObject* o = scene->Instantiate("GripJump", screens);
    EXPECT_NE(o, nullptr);
    main = o->GetComponent<GJ_GameMain>();
    EXPECT_NE(main, nullptr);
    jumper = main->Jumper();
    // Every report is heard here too before the game gets it.
    auto game = jumper->callFun;
    jumper->callFun = [this, game](const std::string& w) {
      heard.push_back({w, jumper->transform().Position(), scene->time().time});
      if (game) game(w);
    };
    return *main;
  }
  // Opens the game and lets the jumper come down on the first block.
  GJ_GameMain& StartAndLand() {
    StartGame();
    RunUntil([this] { return jumper->state == E_JumperState::stand; }, 2);
    EXPECT_EQ(jumper->state, E_JumperState::stand);
    return *main;
  }
  // Frames of dt until done() holds or `limit` seconds have passed; false when it never held.
  template <class F>
  bool RunUntil(F done, double limit, double dt = 0.01) {
    for (int i = 0; i < static_cast<int>(limit / dt + 0.5); ++i) {
      if (done()) return true;
      scene->Tick(dt);
    }
    return done();
  }
  void Key(const std::string& key, bool down) { scene->InjectKey({key, down}); }
  void Press(const std::string& key) {
    Key(key, true);
    scene->Tick(0.01);
    Key(key, false);
  }
  // Holds W for `seconds` of frames, then releases it (the launch comes on the next frame).
  void HoldW(double seconds) {
    Key("W", true);
    Run(seconds);
    Key("W", false);
  }
  GJ_Cube& Target() { return *jumper->tgt_cube.Get(); }
  int CubeCount() { return main->Cubes()->transform().ChildCount(); }
  // Puts the target block at (dx, dz) from where the jumper stands.
  void PlaceTarget(float dx, float dz, float size = 1) {
    const engine::Vec3 p = jumper->pos;
    Target().SetPos({p.x + dx, GJ_GameMain::kCubeY, p.z + dz}, size);
  }
  static bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
  std::vector<std::string> Words() const {
    std::vector<std::string> out;
    for (auto& h : heard) out.push_back(h.word);
    return out;
  }

  engine::GameObject* screens = nullptr;
  GJ_GameMain* main = nullptr;
  GJ_Jumper* jumper = nullptr;
  std::vector<Heard> heard;
};
