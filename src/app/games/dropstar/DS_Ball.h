#pragma once
// The ball on the screen's vertical centre line: it falls, bounces up at a fixed speed from any bar it lands on,
// and passing a row's gap removes that row, scores and adds a new row at the bottom.
#include "engine/Component.h"

namespace engine {
class Collider;
}

class DS_Ball : public engine::Component {
 public:
  float screenWidth = 1;
  float speed = 15;
  float speed_y = 0;
  float gravite = -19.8f;
  float pos_y = 0;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
