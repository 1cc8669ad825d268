#pragma once
// A bullet flying straight up until it passes the top edge or hits an enemy.
#include "engine/Component.h"

class PW_bullet : public engine::Component {
 public:
  float speed = 10;
  // Set by the first enemy it hits, so one bullet never counts against two enemies in the same step.
  bool spent = false;

  void Awake() override;
  void Update() override;

 private:
  float topEdge_ = 5;
};
