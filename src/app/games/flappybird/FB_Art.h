#pragma once
// Flappy Bird's pictures as vector shapes in each piece's own units, so no image files are needed.
#include <vector>

#include "engine/Sprite.h"

namespace flappybird {

// Facing +x in a box of about 0.32 units; the bird's turn makes it face up the screen.
std::vector<engine::Shape> Bird();
// A bar `length` long along x and `thickness` thick, with a cap at each end.
std::vector<engine::Shape> Bar(float length, float thickness);
// The ground strip, one unit wide, from y = -12 to 15 with a pattern that repeats every 3 units.
std::vector<engine::Shape> Ground();
// Clouds over a sky of the given half size.
std::vector<engine::Shape> Sky(float halfWidth, float halfHeight);

}  // namespace flappybird
