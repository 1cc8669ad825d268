#pragma once
// One row: two bars ("Cube_1", "Cube_2") leaving one gap, and the gap's trigger "Channel".
#include <string>

#include "engine/Component.h"

namespace engine {
class GameObject;
}

class DS_Obstacle : public engine::Component {
 public:
  engine::GameObject* pipe1 = nullptr;
  engine::GameObject* pipe2 = nullptr;
  // The gap as laid out: centre and width in world units, relative to the row's own x.
  float gapCentre = 0;
  float gapWidth = 0;

  void SetPos(float mx, float dx, float y, float screenWidth);
  void MoveX(float x);
};
