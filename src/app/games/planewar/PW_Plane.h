#pragma once
// The player's plane near the bottom of the screen: moved sideways and fired by a controller; a ramming enemy
// blows it up, and the end of that explosion ends the game through EndGameFun.
#include <functional>

#include "engine/Component.h"
#include "engine/Template.h"

class PW_Plane : public engine::Component {
 public:
  static constexpr const char* kTag = "PW_Plane";

  engine::Template p_bullet;
  engine::Template p_explosion;
  float x_max = 0;
  float x = 0;
  float y = 0;
  bool dieFlag = false;
  std::function<void()> EndGameFun;
  float pos_scare = 1;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void Shoot();
  void MovePos(float pos_x);
  void MoveSpeed(float speed);
  void SetEndGameFun(std::function<void()> fun) { EndGameFun = std::move(fun); }
  void OnEndGame();

 private:
  void _Explosion();
  void PlaceSelf();
};
