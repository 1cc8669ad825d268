#include "app/games/planewar/PW_Art.h"

#include <cmath>

using engine::Color;
using engine::Shape;
using engine::Vec2;

namespace planewar {
namespace {

Vec2 Mirror(Vec2 p) { return {-p.x, p.y}; }

// A polygon given for the right half, closed through its mirror image.
std::vector<Vec2> Symmetric(const std::vector<Vec2>& right) {
  // The right half must run along the outline from one point on the axis to another. Walking it
  // backwards for the mirror image continues the outline up the left side without crossing itself.
  // Points with x = 0 are their own mirror image and are skipped to avoid duplicates: the four
  // cockpit points in Plane, two of them on the axis, become six.
  std::vector<Vec2> pts = right;
  for (auto it = right.rbegin(); it != right.rend(); ++it)
    if (it->x != 0) pts.push_back(Mirror(*it));
  return pts;
}

}  // namespace

std::vector<Shape> Plane() {
  const Color outline = Color::Rgb(20, 40, 70);
  std::vector<Shape> s;
  s.push_back(Shape::MakePolygon({{0.12f, -0.05f}, {0.5f, -0.12f}, {0.5f, -0.2f}, {0.12f, -0.2f}, {-0.12f, -0.2f}, {-0.5f, -0.2f},
                    {-0.5f, -0.12f}, {-0.12f, -0.05f}},
                   Color::Rgb(70, 140, 230), outline, 0.02f));
  s.push_back(Shape::MakePolygon({{0.08f, -0.34f}, {0.26f, -0.42f}, {0.26f, -0.48f}, {-0.26f, -0.48f}, {-0.26f, -0.42f},
                    {-0.08f, -0.34f}},
                   Color::Rgb(70, 140, 230), outline, 0.02f));
  s.push_back(Shape::MakePolygon(Symmetric({{0, 0.5f}, {0.07f, 0.38f}, {0.1f, 0.1f}, {0.09f, -0.4f}, {0.05f, -0.5f}, {0, -0.5f}}),
                   Color::Rgb(225, 232, 240), outline, 0.02f));
  s.push_back(Shape::MakePolygon(Symmetric({{0, 0.3f}, {0.045f, 0.22f}, {0.045f, 0.1f}, {0, 0.06f}}), Color::Rgb(90, 200, 255)));
  s.push_back(Shape::MakeRect({0.3f, -0.2f}, {0.04f, 0.1f}, Color::Rgb(255, 90, 60)));
  s.push_back(Shape::MakeRect({-0.3f, -0.2f}, {0.04f, 0.1f}, Color::Rgb(255, 90, 60)));
  return s;
}

// The nose is at y = -0.5, opposite to the one in Plane, so the enemy faces down the screen
// without being rotated.
std::vector<Shape> Enemy() {
  const Color outline = Color::Rgb(60, 10, 10);
  std::vector<Shape> s;
  s.push_back(Shape::MakePolygon(Symmetric({{0, 0.1f}, {0.5f, 0.22f}, {0.5f, 0.1f}, {0.15f, -0.12f}, {0, -0.1f}}),
                   Color::Rgb(200, 60, 50), outline, 0.025f));
  s.push_back(Shape::MakePolygon(Symmetric({{0, 0.5f}, {0.22f, 0.48f}, {0.22f, 0.4f}, {0, 0.36f}}), Color::Rgb(200, 60, 50), outline,
                   0.025f));
  s.push_back(Shape::MakePolygon(Symmetric({{0, 0.46f}, {0.09f, 0.4f}, {0.11f, 0.0f}, {0.07f, -0.35f}, {0, -0.5f}}),
                   Color::Rgb(90, 90, 100), outline, 0.025f));
  s.push_back(Shape::MakeCircle({0, -0.12f}, 0.06f, Color::Rgb(255, 210, 60)));
  s.push_back(Shape::MakeRect({0.32f, 0.12f}, {0.06f, 0.06f}, Color::Rgb(255, 220, 220)));
  s.push_back(Shape::MakeRect({-0.32f, 0.12f}, {0.06f, 0.06f}, Color::Rgb(255, 220, 220)));
  return s;
}

std::vector<Shape> Bullet() {
  std::vector<Shape> s;
  s.push_back(Shape::MakePolygon(Symmetric({{0, 0.5f}, {0.35f, 0.3f}, {0.4f, -0.5f}, {0, -0.5f}}), Color::Rgb(255, 230, 90),
                   Color::Rgb(255, 140, 0), 0.08f));
  s.push_back(Shape::MakePolygon(Symmetric({{0, 0.35f}, {0.15f, 0.2f}, {0.15f, -0.3f}, {0, -0.3f}}), Color::Rgb(255, 255, 230)));
  return s;
}

std::vector<Shape> Explosion() {
  std::vector<Shape> s;
  std::vector<Vec2> star;
  constexpr int kSpikes = 10;
  for (int i = 0; i < 2 * kSpikes; ++i) {
    // Twenty points lie 18 degrees apart and alternate between the outer radius 0.5 and the inner
    // radius 0.28. Point 0 is a tip at 0 degrees, point 1 a notch at 18 degrees, point 2 the next
    // tip at 36 degrees.
    const float a = static_cast<float>(i) * 3.14159265f / kSpikes;
    const float r = i % 2 ? 0.28f : 0.5f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  s.push_back(Shape::MakePolygon(star, Color::Rgb(230, 70, 30, 0.9f)));
  s.push_back(Shape::MakeCircle({0, 0}, 0.32f, Color::Rgb(255, 150, 40, 0.95f)));
  s.push_back(Shape::MakeCircle({0.06f, 0.04f}, 0.2f, Color::Rgb(255, 220, 90)));
  s.push_back(Shape::MakeCircle({-0.02f, -0.02f}, 0.1f, Color::Rgb(255, 255, 220)));
  return s;
}

std::vector<Shape> Ground(int variant) {
  std::vector<Shape> s;
  s.push_back(Shape::MakeRect({0, 0}, {1, 1}, Color::Rgb(96, 150, 80)));
  // An odd variant mirrors the field patches and the river's bends: the patch centred at x = -0.3
  // moves to 0.3.
  const float flip = variant % 2 ? -1.f : 1.f;
  s.push_back(Shape::MakeRect({-0.3f * flip, 0.25f}, {0.3f, 0.3f}, Color::Rgb(120, 170, 90)));
  s.push_back(Shape::MakeRect({0.25f * flip, -0.2f}, {0.35f, 0.25f}, Color::Rgb(150, 165, 85)));
  s.push_back(Shape::MakeRect({0.3f * flip, 0.32f}, {0.25f, 0.2f}, Color::Rgb(80, 130, 70)));
  s.push_back(Shape::MakeRect({-0.25f * flip, -0.3f}, {0.3f, 0.22f}, Color::Rgb(135, 180, 100)));
  // A river winding through the tile; its ends meet the same x at top and bottom so the tiles join.
  std::vector<Vec2> left, right;
  for (int i = 0; i <= 10; ++i) {
    const float y = -0.5f + i * 0.1f;
    // The sine spans one full period over the tile and is zero at y = -0.5 and 0.5. The centre
    // line therefore ends at x = -0.02 whichever way flip bends it, and different variants join as
    // well.
    const float x = 0.08f * flip * std::sin(y * 6.2831853f) - 0.02f;
    left.push_back({x - 0.04f, y});
    right.push_back({x + 0.04f, y});
  }
  std::vector<Vec2> river = left;
  // The right bank is added from top to bottom, since the left one ended at the top; in the same
  // direction the polygon would cross itself.
  for (auto it = right.rbegin(); it != right.rend(); ++it) river.push_back(*it);
  s.push_back(Shape::MakePolygon(river, Color::Rgb(70, 130, 200)));
  for (int i = 0; i < 14; ++i) {
    // Multiples wrapped at 0.9 scatter the small triangles repeatably, and for a variant of 0 or
    // more they keep the centres between -0.45 and 0.45. With i = 3 and variant 0, 1.11 wraps to
    // 0.21 and x becomes -0.24.
    const float x = -0.45f + std::fmod(i * 0.37f + variant * 0.19f, 0.9f);
    const float y = -0.45f + std::fmod(i * 0.61f + variant * 0.27f, 0.9f);
    // The river reaches from about x = -0.14 to 0.10, so triangles centred in this middle strip
    // would stand in the water.
    if (std::fabs(x) < 0.15f) continue;
    s.push_back(Shape::MakePolygon({{x, y + 0.03f}, {x + 0.02f, y - 0.02f}, {x - 0.02f, y - 0.02f}}, Color::Rgb(40, 90, 45)));
  }
  return s;
}

}  // namespace planewar
