#pragma once
// The game's pictures as vector shapes in a unit box centred on the origin, so no image files are needed and
// the pieces scale to whatever size their templates give them.
#include <vector>

#include "engine/Sprite.h"

namespace planewar {

std::vector<engine::Shape> Plane();
std::vector<engine::Shape> Enemy();
// Polygons only: the bullet is scaled unevenly and circles would not follow.
std::vector<engine::Shape> Bullet();
// The burst at its full size; Pre_Explosion's look scales and fades it over the clip.
std::vector<engine::Shape> Explosion();
// Farmland seen from above; variant changes the layout so the two scrolling tiles differ. Polygons and
// rectangles only, since the tile is stretched to the screen.
std::vector<engine::Shape> Ground(int variant);

}  // namespace planewar
