#include "app/games/brickball/BB_Art.h"

#include <cmath>

#include "app/framework/PW_View.h"
#include "engine/GameObject.h"

using engine::Color;
using engine::Shape;
using engine::Vec2;

namespace brickball {
namespace {
constexpr float kPi = 3.14159265f;

Shape Outlined(Shape s, Color stroke, float width) {
  s.stroke = stroke;
  s.strokeWidth = width;
  return s;
}

// A rounded bar in local units: ends of radius 0.5 across the short side, drawn round in world units.
std::vector<Vec2> RoundedBar(float widthOverHeight, float inset) {
  // The horizontal radius is divided by the ratio to undo the later stretch. At ratio 5, rx is 0.1
  // and ry 0.5; stretched to 5 by 1, both become 0.5. An inset is a share of the height and must
  // stay below 0.5, or the outline turns inside out.
  const float rx = 0.5f / widthOverHeight, ry = 0.5f;
  std::vector<Vec2> pts;
  constexpr int kSegments = 8;
  // The right end runs from -90 to 90 degrees and the left end from 90 to 270, nine points each.
  // This one continuous turn lets the polygon close with straight long sides; reversing either
  // loop would make it cross itself.
  for (int i = 0; i <= kSegments; ++i) {
    const float a = -kPi / 2 + kPi * i / kSegments;
    pts.push_back({0.5f - rx + (rx - inset / widthOverHeight) * std::cos(a), (ry - inset) * std::sin(a)});
  }
  for (int i = 0; i <= kSegments; ++i) {
    const float a = kPi / 2 + kPi * i / kSegments;
    pts.push_back({-0.5f + rx + (rx - inset / widthOverHeight) * std::cos(a), (ry - inset) * std::sin(a)});
  }
  return pts;
}
}  // namespace

std::vector<Shape> Brick(int colour) {
  static const Color kBase[kBrickColours] = {Color::Rgb(230, 80, 70), Color::Rgb(245, 170, 50),
                                             Color::Rgb(80, 190, 110), Color::Rgb(70, 140, 230)};
  // The double remainder keeps the index within 0 to 3 for negative numbers too: -1 gives -1 + 4 =
  // 3, and 5 gives 1.
  const Color base = kBase[((colour % kBrickColours) + kBrickColours) % kBrickColours];
  const Color light{std::fmin(1.f, base.r + 0.25f), std::fmin(1.f, base.g + 0.25f), std::fmin(1.f, base.b + 0.25f), 1};
  const Color dark{base.r * 0.65f, base.g * 0.65f, base.b * 0.65f, 1};
  std::vector<Shape> s;
  s.push_back(Outlined(Shape::MakeRect({0, 0}, {1, 1}, base), dark, 0.06f));
  s.push_back(Shape::MakeRect({0, 0.3f}, {0.86f, 0.2f}, light));
  return s;
}

std::vector<Shape> Ball() {
  std::vector<Shape> s;
  s.push_back(Shape::MakeCircle({0, 0}, 0.5f, Color::Rgb(235, 240, 250)));
  s.push_back(Shape::MakeCircle({0.04f, -0.04f}, 0.36f, Color::Rgb(255, 255, 255)));
  s.push_back(Shape::MakeCircle({-0.16f, 0.16f}, 0.12f, Color::Rgb(200, 225, 255)));
  return s;
}

std::vector<Shape> Capsule(float widthOverHeight) {
  std::vector<Shape> s;
  s.push_back(Shape::MakePolygon(RoundedBar(widthOverHeight, 0), Color::Rgb(60, 200, 230), Color::Rgb(20, 70, 110),
                                 0.12f));
  // The highlight is drawn with a slightly larger ratio, which makes its ends tighter and brings
  // it a little nearer to the bar's tips than the inset alone would.
  s.push_back(Shape::MakePolygon(RoundedBar(widthOverHeight * 1.1f, 0.3f), Color::Rgb(170, 240, 255)));
  return s;
}

std::vector<Shape> Backdrop(float widthOverHeight) {
  std::vector<Shape> s;
  s.push_back(Shape::MakeRect({0, 0}, {1, 1}, Color::Rgb(22, 28, 52)));
  s.push_back(Shape::MakeRect({0, 0.25f}, {1, 0.5f}, Color::Rgb(28, 36, 66)));
  // A faint grid of light dots, like a lit court.
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 6; ++j)
      s.push_back(Shape::MakeRect({-0.46f + i * 0.083f, -0.42f + j * 0.17f}, {0.004f, 0.004f * widthOverHeight},
                                  Color::Rgb(60, 72, 120)));
  // rimX is divided by the ratio so that the side rims are as thick on screen as the top one. At
  // ratio 2 they are 0.003 of the width, which equals 0.006 of the height.
  const float rimY = 0.006f, rimX = rimY / widthOverHeight;
  const Color rim = Color::Rgb(120, 150, 220);
  s.push_back(Shape::MakeRect({0, 0.5f - rimY / 2}, {1, rimY}, rim));
  s.push_back(Shape::MakeRect({-0.5f + rimX / 2, 0}, {rimX, 1}, rim));
  s.push_back(Shape::MakeRect({0.5f - rimX / 2, 0}, {rimX, 1}, rim));
  // The bottom is open: a missed ball falls out there.
  s.push_back(Shape::MakeRect({0, -0.5f + rimY}, {1, rimY * 2}, Color::Rgb(200, 70, 60, 0.6f)));
  return s;
}

}  // namespace brickball

void BB_Backdrop::Awake() {
  const PW_View view = PW_View::Of(gameObject());
  transform().localScale = {view.Width(), 2 * view.halfHeight, 1};
  transform().SetPosition({0, 0, 5});
  if (auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>())
    sprite->shapes = brickball::Backdrop(view.halfHeight > 0 ? view.halfWidth / view.halfHeight : 1);
}
