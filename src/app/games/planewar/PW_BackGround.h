#pragma once
// Two ground tiles that scroll down behind the play and take turns above each other, so the ground never ends.
#include "engine/Component.h"

namespace engine {
class GameObject;
}

class PW_BackGround : public engine::Component {
 public:
  float speed = -1;
  float screenHeight = 0;
  engine::GameObject* ground_1 = nullptr;
  engine::GameObject* ground_2 = nullptr;

  void Awake() override;
  void Update() override;
};
