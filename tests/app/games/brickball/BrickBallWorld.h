#pragma once
// The score test world with Brick Ball's templates, a stand-in for the menu the panel returns to, and helpers
// that clear the field and place the ball and bricks where a test needs them.
#include <string>

#include "app/framework/score/ScoreTestWorld.h"
#include "app/games/brickball/BB_Ball.h"
#include "app/games/brickball/BB_Brick.h"
#include "app/games/brickball/BB_Bricks.h"
#include "app/games/brickball/BB_Capsule.h"
#include "app/games/brickball/BB_GameMain.h"
#include "app/games/brickball/BrickBallTemplates.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

class BrickBallMenuStandIn : public engine::Component {};

class BrickBallWorld : public ScoreTestWorld {
 protected:
  void SetUp() override {
    ScoreTestWorld::SetUp();
    PW_Score::gameType = "BrickBall";
    Register();
  }
  // A fresh scene with the same templates: the app started again.
  void Restart() {
    MakeScene();
    Register();
  }
  void Register() {
    auto& reg = scene->templates();
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<BrickBallMenuStandIn>(); });
    brickball::RegisterTemplates(reg);
    screens = &scene->CreateObject("Screens");
  }
  // Opens the game with slot 1 a stepper standing at this reading.
  BB_GameMain& StartGame(int32_t reading = 0) {
    ScriptSlot(1, "Stepper", reading);
    engine::GameObject* o = scene->Instantiate("BrickBall", screens);
    EXPECT_NE(o, nullptr);
    main = o ? o->GetComponent<BB_GameMain>() : nullptr;
    EXPECT_NE(main, nullptr);
    return *main;
  }
  BB_Ball& Ball() { return *main->gameObject().Find(BB_Ball::kName)->GetComponent<BB_Ball>(); }
  BB_Capsule& Paddle() { return *main->gameObject().Find(BB_Capsule::kName)->GetComponent<BB_Capsule>(); }
  BB_Bricks& Field() { return *main->gameObject().Find("BB_Bricks")->GetComponent<BB_Bricks>(); }
  // Removes every brick of the field (gone at the end of the frame this ticks).
  void ClearField() {
    for (auto* b : scene->FindObjectsOfType<BB_Brick>()) b->gameObject().Destroy();
    scene->Tick(0);
  }
  // A brick of the field's first template at (x, y), of the field's own brick size.
  engine::GameObject& PlaceBrick(float x, float y) {
    BB_Bricks& f = Field();
    engine::GameObject* b = scene->Instantiate(f.p_Brick_s.at(0), &f.gameObject());
    const float s = BB_Bricks::kPitch * f.screenWidth * BB_Bricks::kFill;
    b->transform().localScale = {s, s * f.scare_y, s};
    b->transform().SetPosition({x, y, 0});
    return *b;
  }
  void PlaceBall(float x, float y, engine::Vec2 v) {
    BB_Ball& ball = Ball();
    ball.transform().SetPosition({x, y, 0});
    ball.pos_y_last = y;
    ball.SetVelocity(v);
  }
  // The paddle takes no part: for tests of the ball alone.
  void RemovePaddleCollider() { Paddle().gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false; }
  float BallDiameter() { return Ball().transform().localScale.x; }
  float HalfWidth() { return scene->MainCamera()->HalfWidth(); }
  float HalfHeight() { return scene->MainCamera()->HalfHeight(); }
  // The shared player's own clip ("fb_point") or the generic one it falls back to ("point").
  size_t Played(const std::string& clip) const {
    size_t n = 0;
    for (auto& r : audio.History())
      if (r.clip == clip || r.clip == "fb_" + clip) ++n;
    return n;
  }

  engine::GameObject* screens = nullptr;
  BB_GameMain* main = nullptr;
};
