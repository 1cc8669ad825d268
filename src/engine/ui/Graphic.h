#pragma once
// UI graphics the renderer draws: text labels and images (a colour, or an optional picture file).
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

namespace engine {

class Text : public Component {
 public:
  enum class Align { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                     LowerCenter, LowerRight };
  std::string text;
  float fontSize = 28;  // canvas units
  Color color{0.1f, 0.1f, 0.1f, 1};
  Align alignment = Align::MiddleCenter;
  bool bold = false;
  bool wrap = true;
  bool raycastTarget = false;

  void HashVisible(VisibleHash& h) const override { h << text << fontSize << color << alignment << bold << wrap; }
};

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  std::string picture;      // optional image file drawn over the rectangle
  float cornerRadius = 0;   // canvas units
  bool raycastTarget = true;

  void HashVisible(VisibleHash& h) const override { h << color << picture << cornerRadius; }
};

}  // namespace engine
