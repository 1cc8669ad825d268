#include "app/games/dropstar/DS_Art.h"

#include <cmath>

using engine::Color;
using engine::Shape;
using engine::Vec2;

namespace dropstar {

std::vector<Shape> Star() {
  std::vector<Shape> s;
  s.push_back(Shape::MakeCircle({0, 0}, 0.5f, Color::Rgb(255, 240, 150, 0.25f)));
  std::vector<Vec2> star;
  // Ten corners 36 degrees apart, starting straight up: even ones lie on the outer radius, odd
  // ones on the inner. So i = 0 is the tip (0, 0.48) and i = 1 a notch at 126 degrees.
  for (int i = 0; i < 10; ++i) {
    const float a = 1.5707963f + static_cast<float>(i) * 3.14159265f / 5;
    const float r = i % 2 ? 0.2f : 0.48f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  s.push_back(Shape::MakePolygon(star, Color::Rgb(255, 215, 60), Color::Rgb(200, 120, 20), 0.04f));
  s.push_back(Shape::MakeCircle({-0.06f, 0.08f}, 0.07f, Color::Rgb(255, 255, 230)));
  return s;
}

std::vector<Shape> Bar(float outerSide) {
  // Drawn on past its outer end, which the ball on the centre line never reaches, so no end shows on a wide
  // screen; the inner end is exactly the collider's.
  const float cx = outerSide * 1.0f, len = 3;
  std::vector<Shape> s;
  // For outerSide 1 this runs from x = -0.5 to 2.5, for -1 from -2.5 to 0.5.
  s.push_back(Shape::MakeRect({cx, 0}, {len, 1}, Color::Rgb(120, 70, 200)));
  s.push_back(Shape::MakeRect({cx, 0.3f}, {len, 0.25f}, Color::Rgb(170, 120, 240)));
  s.push_back(Shape::MakeRect({cx, -0.4f}, {len, 0.2f}, Color::Rgb(80, 40, 150)));
  s.push_back(Shape::MakeRect({-outerSide * 0.49f, 0}, {0.02f, 1}, Color::Rgb(200, 170, 255)));
  return s;
}

std::vector<Shape> Channel() {
  std::vector<Shape> s;
  s.push_back(Shape::MakeRect({0, 0}, {1, 1}, Color::Rgb(120, 220, 255, 0.18f)));
  return s;
}

std::vector<Shape> Backdrop(float halfWidth, float halfHeight) {
  std::vector<Shape> s;
  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits, as this generator needs. The shift leaves 24 bits, so
    // dividing by 2^24 gives a value from 0 to just below 1. The fixed seed draws the same sky
    // each time.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.f;
  };
  for (int i = 0; i < 90; ++i) {
    const float x = (next() * 2 - 1) * halfWidth, y = (next() * 2 - 1) * halfHeight;
    const float r = 0.05f + 0.12f * next();
    s.push_back(Shape::MakeCircle({x, y}, r, Color::Rgb(220, 230, 255, 0.35f + 0.5f * next())));
  }
  return s;
}

}  // namespace dropstar
