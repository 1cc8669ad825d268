#pragma once
// Brick Ball's pictures as vector shapes in a unit box centred on the origin, so no image files are needed;
// pieces scaled unevenly (bricks, the paddle, the backdrop) use polygons and rectangles only.
#include <vector>

#include "engine/Component.h"
#include "engine/Sprite.h"

namespace brickball {

inline constexpr int kBrickColours = 4;
std::vector<engine::Shape> Brick(int colour);
std::vector<engine::Shape> Ball();
// A bar with rounded ends for a piece kLength wide and kThickness high.
std::vector<engine::Shape> Capsule(float widthOverHeight);
// The playfield behind everything, with a rim marking the side and top edges the ball bounces off.
std::vector<engine::Shape> Backdrop(float widthOverHeight);

}  // namespace brickball

// Stretches the backdrop over the visible world of its screen when it is created.
class BB_Backdrop : public engine::Component {
 public:
  void Awake() override;
};
