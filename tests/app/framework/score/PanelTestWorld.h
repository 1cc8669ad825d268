/*
 * Gives the panel tests a scene whose named templates lead to empty marker components, so a
 * restart or a return to the menu shows up as a count of StandInScreen or StandInMenu.
 * Registration belongs to a scene and has to be repeated whenever the scene is rebuilt.
 */
#pragma once
// ScoreTestWorld with stand-in screens: "TestGame" (what a panel restarts), "UIG_ModeSlect" (where it returns)
// and the two panels built with the shared layout.
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/framework/score/ScoreTestWorld.h"
#include "engine/GameObject.h"

class StandInScreen : public engine::Component {};
class StandInMenu : public engine::Component {};

class PanelTestWorld : public ScoreTestWorld {
 protected:
  void SetUp() override {
    ScoreTestWorld::SetUp();
    Register();
  }
  void Register() {
    auto& reg = scene->templates();
    reg.Register("TestGame", [](engine::GameObject& root) { root.AddComponent<StandInScreen>(); });
    reg.Register("UIG_ModeSlect", [](engine::GameObject& root) { root.AddComponent<StandInMenu>(); });
    reg.Register("PWUI_GameEnd", [](engine::GameObject& root) {
      auto& p = root.AddComponent<PWUI_GameEnd>();
      score::LayoutGameEndPanel(root, p);
      // Looked up when the panel is built, not when its template is registered. The layout call
      // does not supply the restart template, so it is set here.
      p.p_PlaneWare = root.scene().templates().Get("TestGame");
    });
    reg.Register("FB_GameEnd", [](engine::GameObject& root) {
      auto& p = root.AddComponent<FB_GameEnd>();
      score::LayoutGameEndPanel(root, p);
      p.p_GameMain = root.scene().templates().Get("TestGame");
    });
  }
  // The parent is null until a test has called Screens(); after that, panels open below that
  // object.
  GameEndPanel& OpenPanel(const std::string& name = "PWUI_GameEnd") {
    engine::GameObject* o = scene->Instantiate(name, screens_);
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<GameEndPanel>();
  }
  engine::GameObject* Screens() {
    if (!screens_) screens_ = &scene->CreateObject("Screens");
    return screens_;
  }
  void MakeSceneAgain() {
    // The object belongs to the scene about to be destroyed, so the pointer is dropped first and
    // Screens() makes a new one on demand.
    screens_ = nullptr;
    MakeScene();
    Register();
  }

 private:
  engine::GameObject* screens_ = nullptr;
};
