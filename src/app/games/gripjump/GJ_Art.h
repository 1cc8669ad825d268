#pragma once
// Grip Jump's pictures and colours: the pictures new blocks draw their top and side faces from, the six faces
// of the jumper's body, and the scene's sky and ground.
#include <vector>

#include "app/games/gripjump/GJ_Texture.h"

namespace gripjump {

std::vector<GJ_Texture> TopPictures();
std::vector<GJ_Texture> SidePictures();
// The first block's top and sides.
GJ_Texture StartTop();
GJ_Texture StartSide();
// +x, -x, +y, -y, +z, -z of the jumper's body: a lighter front and back, so the somersault shows.
std::vector<GJ_Texture> JumperBody();
engine::Color JumperHead();
engine::Color Sky();
engine::Color Ground();

}  // namespace gripjump
