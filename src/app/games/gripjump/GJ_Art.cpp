#include "app/games/gripjump/GJ_Art.h"

using engine::Color;

namespace gripjump {

std::vector<GJ_Texture> TopPictures() {
  return {{"sand", Color::Rgb(238, 214, 170)},  {"mint", Color::Rgb(170, 226, 200)},
          {"sky", Color::Rgb(166, 206, 240)},   {"peach", Color::Rgb(248, 190, 160)},
          {"lilac", Color::Rgb(206, 186, 236)}, {"lemon", Color::Rgb(244, 232, 150)},
          {"snow", Color::Rgb(244, 246, 250)}};
}

// Drawn independently of the top, so seven tops and six sides give 42 possible pairs.
std::vector<GJ_Texture> SidePictures() {
  return {{"clay", Color::Rgb(200, 120, 90)},   {"pine", Color::Rgb(70, 140, 110)},
          {"ocean", Color::Rgb(70, 120, 190)},  {"plum", Color::Rgb(140, 90, 160)},
          {"slate", Color::Rgb(110, 120, 140)}, {"amber", Color::Rgb(214, 150, 60)}};
}

GJ_Texture StartTop() { return {"start", Color::Rgb(250, 250, 252)}; }
GJ_Texture StartSide() { return {"start side", Color::Rgb(120, 130, 150)}; }

// Order and count both matter: CubeTextureSetter assigns by position and paints nothing unless it
// gets exactly six.
std::vector<GJ_Texture> JumperBody() {
  const Color side = Color::Rgb(60, 64, 92), front = Color::Rgb(96, 104, 150);
  return {{"body right", side}, {"body left", side},  {"body top", Color::Rgb(80, 86, 124)},
          {"body sole", Color::Rgb(40, 42, 60)}, {"body back", front}, {"body front", front}};
}

Color JumperHead() { return Color::Rgb(70, 76, 110); }
Color Sky() { return Color::Rgb(222, 228, 236); }
Color Ground() { return Color::Rgb(200, 208, 220); }

}  // namespace gripjump
