#pragma once
// What a world object looks like, as data the renderer draws: vector shapes in the object's local units, an
// optional picture file that replaces them, and 3D boxes and spheres for the perspective view.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

namespace engine {

struct Shape {
  enum class Kind { Polygon, Circle, Rect, Text } kind = Kind::Rect;
  std::vector<Vec2> points;  // Polygon, in local units
  Vec2 center;               // Circle, Rect, Text
  float radius = 0.5f;       // Circle
  Vec2 size{1, 1};           // Rect
  Color fill{1, 1, 1, 1};
  Color stroke{0, 0, 0, 0};
  float strokeWidth = 0;     // local units
  std::string text;          // Text: height = size.y

  static Shape MakePolygon(std::vector<Vec2> pts, Color fill, Color stroke = {0, 0, 0, 0}, float strokeWidth = 0) {
    Shape s;
    s.kind = Kind::Polygon;
    s.points = std::move(pts);
    s.fill = fill;
    s.stroke = stroke;
    s.strokeWidth = strokeWidth;
    return s;
  }
  static Shape MakeCircle(Vec2 c, float r, Color fill) {
    Shape s;
    s.kind = Kind::Circle;
    s.center = c;
    s.radius = r;
    s.fill = fill;
    return s;
  }
  static Shape MakeRect(Vec2 c, Vec2 sz, Color fill) {
    Shape s;
    s.kind = Kind::Rect;
    s.center = c;
    s.size = sz;
    s.fill = fill;
    return s;
  }
};

class SpriteRenderer : public Component {
 public:
  std::vector<Shape> shapes;  // drawn in order; empty draws a unit rectangle in `color`
  Color color{1, 1, 1, 1};    // multiplies every shape
  std::string picture;        // optional image file (PNG); when it loads it replaces the shapes over `pictureSize`
  Vec2 pictureSize{1, 1};
  int sortingOrder = 0;       // higher draws later; ties by depth (lower z nearer, drawn later)
  bool visible = true;

  void HashVisible(VisibleHash& h) const override {
    h << visible;
    if (!visible) return;
    h << color << picture << pictureSize << sortingOrder << shapes.size();
    for (const Shape& s : shapes)
      h << s.kind << s.points << s.center << s.radius << s.size << s.fill << s.stroke << s.strokeWidth << s.text;
  }
};

class MeshRenderer : public Component {
 public:
  enum class Primitive { Cube, Sphere } primitive = Primitive::Cube;
  Color color{0.8f, 0.8f, 0.8f, 1};
  // Boxes: a colour per face, +x, -x, +y, -y, +z, -z in local axes, each multiplied by `color`; faces past
  // the end of the list use `color` alone.
  std::vector<Color> faceColors;
  bool visible = true;

  void HashVisible(VisibleHash& h) const override { h << visible << primitive << color << faceColors; }
};

}  // namespace engine
