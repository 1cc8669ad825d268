#pragma once
// The score test world with Plane War's templates and stand-ins for the menus it returns to.
#include "app/framework/score/ScoreTestWorld.h"
#include "app/games/planewar/PW_Enemy.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

class MenuStandIn : public engine::Component {};
class StepperMenuStandIn : public engine::Component {};

class PlaneWarWorld : public ScoreTestWorld {
 protected:
  void SetUp() override {
    ScoreTestWorld::SetUp();
    auto& reg = scene->templates();
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<MenuStandIn>(); });
    reg.Register("UIG_Stepper", [](engine::GameObject& r) { r.AddComponent<StepperMenuStandIn>(); });
    planewar::RegisterTemplates(reg);
    screens = &scene->CreateObject("Screens");
  }
  engine::GameObject* Open(const std::string& name) { return scene->Instantiate(name, screens); }
  // Opens the game with slot 1 scripted as this device mode.
  PW_GameMain& StartGame(const std::string& mode, int32_t reading = 0) {
    ScriptSlot(1, mode, reading);
    engine::GameObject* o = Open("PlaneWar");
    EXPECT_NE(o, nullptr);
    auto* main = o->GetComponent<PW_GameMain>();
    EXPECT_NE(main, nullptr);
    return *main;
  }
  PW_Plane& Plane() { return *scene->FindObjectOfType<PW_Plane>(); }
  // Rams cannot end the game: for tests of what happens while it runs.
  void ShieldPlane() { Plane().gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false; }
  engine::GameObject& EnemyContainer(PW_GameMain& main) { return *main.gameObject().Find("Enemy"); }
  // An enemy of the game's own template, still and at (x, y).
  PW_Enemy& PlaceEnemy(PW_GameMain& main, float x, float y) {
    engine::GameObject* e = scene->Instantiate(main.p_enemy, &EnemyContainer(main));
    auto* enemy = e->GetComponent<PW_Enemy>();
    enemy->y_speed = 0;
    enemy->x = x;
    e->GetComponent<engine::Rigidbody2D>()->velocity = {0, 0};
    e->transform().SetPosition({x, y, 0.1f});
    return *enemy;
  }
  // Stops the clock's own spawning so a test controls every enemy.
  void StopSpawning(PW_GameMain& main) { main.t_generator = 1e9f; }
  float HalfWidth() { return scene->MainCamera()->HalfWidth(); }
  float HalfHeight() { return scene->MainCamera()->HalfHeight(); }

  engine::GameObject* screens = nullptr;
};
