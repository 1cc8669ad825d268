#pragma once
// Drop Star's pictures as vector shapes in each piece's own units, so no image files are needed.
#include <vector>

#include "engine/Sprite.h"

namespace dropstar {

// A star in a unit circle (the ball is scaled evenly).
std::vector<engine::Shape> Star();
// A bar whose collider is the unit box; outerSide +1 for the bar right of the gap, -1 for the left one.
// Rectangles only, as it is stretched to twice the course width.
std::vector<engine::Shape> Bar(float outerSide);
// A faint glow filling the gap's unit box.
std::vector<engine::Shape> Channel();
// Dots of distant stars around the camera, over the given half size.
std::vector<engine::Shape> Backdrop(float halfWidth, float halfHeight);

}  // namespace dropstar
