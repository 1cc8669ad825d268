#pragma once
// A picture for a face of a block or of the jumper: the flat renderer paints a face in one colour, so a
// picture is its name and that colour.
#include <string>

#include "engine/Math.h"

struct GJ_Texture {
  std::string name;
  engine::Color color{1, 1, 1, 1};
  bool operator==(const GJ_Texture&) const = default;
};
