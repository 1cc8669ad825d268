#include "app/games/flappybird/FB_Art.h"

#include <cmath>

using engine::Color;
using engine::Shape;
using engine::Vec2;

namespace flappybird {

std::vector<Shape> Bird() {
  const Color outline = Color::Rgb(60, 40, 20);
  std::vector<Shape> s;
  std::vector<Vec2> body;
  // Twenty corners 18 degrees apart make an ellipse 0.3 long and 0.24 high.
  for (int i = 0; i < 20; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 20;
    body.push_back({0.15f * std::cos(a), 0.12f * std::sin(a)});
  }
  s.push_back(Shape::MakePolygon(body, Color::Rgb(250, 205, 50), outline, 0.012f));
  s.push_back(Shape::MakePolygon({{-0.1f, 0.0f}, {-0.02f, 0.03f}, {0.0f, -0.04f}, {-0.08f, -0.07f}},
                                 Color::Rgb(255, 245, 210), outline, 0.01f));
  s.push_back(Shape::MakeCircle({0.07f, 0.045f}, 0.04f, Color::Rgb(255, 255, 255)));
  s.push_back(Shape::MakeCircle({0.085f, 0.045f}, 0.018f, Color::Rgb(20, 20, 20)));
  s.push_back(Shape::MakePolygon({{0.12f, 0.0f}, {0.2f, -0.02f}, {0.12f, -0.055f}}, Color::Rgb(240, 110, 40), outline,
                                 0.008f));
  s.push_back(Shape::MakePolygon({{-0.14f, 0.02f}, {-0.2f, 0.06f}, {-0.19f, -0.04f}}, Color::Rgb(230, 170, 40)));
  return s;
}

std::vector<Shape> Bar(float length, float thickness) {
  const float half = length / 2;
  const Color body = Color::Rgb(90, 180, 60), light = Color::Rgb(150, 220, 100), dark = Color::Rgb(40, 110, 40);
  std::vector<Shape> s;
  // The dark slab shows as a rim around the lighter one: 0.08 of the thickness on each side. Both
  // are thinner than the caps, which therefore stand out.
  s.push_back(Shape::MakeRect({0, 0}, {length, thickness * 0.86f}, dark));
  s.push_back(Shape::MakeRect({0, 0}, {length, thickness * 0.7f}, body));
  s.push_back(Shape::MakeRect({0, thickness * 0.18f}, {length, thickness * 0.12f}, light));
  const float cap = 0.12f;
  // The caps keep their 0.12 length whatever the bar's length and lie inside it: for a length of 2
  // their centres are at -0.94 and 0.94, so they end exactly at -1 and 1.
  for (float x : {-half + cap / 2, half - cap / 2}) {
    s.push_back(Shape::MakeRect({x, 0}, {cap, thickness}, dark));
    s.push_back(Shape::MakeRect({x, 0}, {cap * 0.8f, thickness * 0.84f}, body));
    s.push_back(Shape::MakeRect({x, thickness * 0.22f}, {cap * 0.8f, thickness * 0.14f}, light));
  }
  return s;
}

std::vector<Shape> Ground() {
  std::vector<Shape> s;
  s.push_back(Shape::MakeRect({0, 1.5f}, {1, 27}, Color::Rgb(222, 200, 140)));
  // The grass is on the left edge, from x = -0.5 to -0.38, because FB_Base puts the ground at the
  // right of the view and this side faces the play area.
  s.push_back(Shape::MakeRect({-0.44f, 1.5f}, {0.12f, 27}, Color::Rgb(110, 190, 70)));
  s.push_back(Shape::MakeRect({-0.49f, 1.5f}, {0.02f, 27}, Color::Rgb(60, 120, 40)));
  // Two steps of 1.5 make one repeat of 3, so the jump in FB_Base lands on the same picture;
  // another step must also divide 3. The last stripe starts at 13.5 and ends at 14.7, inside the
  // strip.
  for (float y = -12; y < 15; y += 1.5f) {
    s.push_back(Shape::MakePolygon({{-0.38f, y}, {-0.38f, y + 0.5f}, {0.5f, y + 1.2f}, {0.5f, y + 0.7f}},
                                   Color::Rgb(200, 175, 115)));
    s.push_back(Shape::MakePolygon({{-0.44f, y}, {-0.38f, y + 0.25f}, {-0.44f, y + 0.5f}}, Color::Rgb(80, 160, 55)));
  }
  return s;
}

std::vector<Shape> Sky(float halfWidth, float halfHeight) {
  std::vector<Shape> s;
  // A band over the lowest quarter of the view, from -halfHeight up to half of that.
  s.push_back(Shape::MakeRect({0, -halfHeight * 0.75f}, {2 * halfWidth, halfHeight * 0.5f}, Color::Rgb(150, 215, 235)));
  const Color cloud = Color::Rgb(250, 252, 255, 0.9f);
  const Vec2 at[] = {{-0.7f, 0.6f}, {-0.15f, 0.8f}, {0.35f, 0.45f}, {-0.45f, -0.1f}, {0.1f, 0.1f}, {-0.8f, -0.55f}};
  for (const Vec2& p : at) {
    // Cloud positions are fractions of the half size, but radii and the offsets between puffs are
    // fixed, so a wider view spreads the clouds without enlarging them.
    const float x = p.x * halfWidth, y = p.y * halfHeight;
    s.push_back(Shape::MakeCircle({x, y}, 0.55f, cloud));
    s.push_back(Shape::MakeCircle({x + 0.6f, y + 0.2f}, 0.7f, cloud));
    s.push_back(Shape::MakeCircle({x + 1.3f, y}, 0.5f, cloud));
  }
  return s;
}

}  // namespace flappybird
