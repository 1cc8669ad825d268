/*
 * Paints the game world in two passes: it collects the visible meshes and sprites, then draws them
 * in the order OrderBackToFront works out. Every collected object adds one entry to items_ and one
 * to pieces_ at the same index, which is how an index in order_ finds what to draw. Meshes become
 * shaded facets in screen pixels while being collected. Sprites are drawn in the second pass,
 * either directly or by copying an image kept in sprites_, and recent_ tracks cache misses so that
 * constantly changing sprites are not stored.
 */
#include "render/WorldPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/CairoHandles.h"
#include "render/Paint.h"
#include "render/PictureCache.h"
#include "render/TextCache.h"

namespace render {
namespace {
using engine::CameraView;
using engine::Color;
using engine::Vec2;
using engine::Vec3;
constexpr double kTwoPi = 2 * double(engine::kPi);

Vec3 Normalized(Vec3 v) {
  const float l = v.Length();
  return l > 1e-9f ? v * (1.f / l) : Vec3{};
}
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Grows a convex screen polygon by d pixels on every side, so the antialiased edges of neighbouring faces
// overlap instead of letting the background show through a seam (far cheaper than stroking each face).
void Grow(std::vector<Vec2>& pts, float d) {
  // Each corner moves along the sum of its two edge normals, scaled so that both edges shift by d.
  // For a square from (0, 0) to (10, 10) and d 0.5, corner (10, 0) has normals (0, -1) and (1, 0),
  // so k is 1 and it goes to (10.5, -0.5).
  const size_t n = pts.size();
  if (n < 3) return;
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += double(pts[i].x) * pts[(i + 1) % n].y - double(pts[(i + 1) % n].x) * pts[i].y;
  if (std::fabs(area) < 1e-6) return;
  const float side = area > 0 ? 1.f : -1.f;  // screen y runs down: pick the outward normal for this winding
  std::vector<Vec2> normals(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 e = pts[(i + 1) % n] - pts[i];
    const float l = std::hypot(e.x, e.y);
    normals[i] = l > 1e-6f ? Vec2{e.y * side / l, -e.x * side / l} : Vec2{};
  }
  std::vector<Vec2> out(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = normals[(i + n - 1) % n], b = normals[i];
    const float k = 1 + a.x * b.x + a.y * b.y;
    // k nears 0 where the outline doubles back on itself; the cap of 4 * d keeps a needle-sharp
    // corner from shooting far out.
    const float s = k > 0.25f ? d / k : d * 4;
    out[i] = pts[i] + (a + b) * s;
  }
  pts.swap(out);
}

bool Shown(const engine::Component& c) {
  return c.enabled && c.gameObject().ActiveInHierarchy() && !c.IsDestroying();
}

Color Shade(Color c, float intensity) { return {c.r * intensity, c.g * intensity, c.b * intensity, c.a}; }

// Keeps the part of a camera-space polygon in front of the near plane.
void ClipNear(std::vector<Vec3>& poly, float near, std::vector<Vec3>& out) {
  // Keeps the corners in front and adds a point where an edge crosses the plane. With near 1, an
  // edge from z 3 to z 0 crosses at t = (1 - 3) / (0 - 3) = 2/3; the divisor can't be zero, as the
  // ends lie on different sides. The result goes back into poly, and out is only working space.
  out.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec3 a = poly[i], b = poly[(i + 1) % poly.size()];
    const bool aIn = a.z >= near, bIn = b.z >= near;
    if (aIn) out.push_back(a);
    if (aIn != bIn) {
      const float t = (near - a.z) / (b.z - a.z);
      out.push_back(a + (b - a) * t);
    }
  }
  poly.swap(out);
}

// Screen bounds of a piece's corners; anything reaching behind a perspective camera may cover the whole screen.
void Bound(DepthPiece& p, const CameraView& view) {
  constexpr float kBig = std::numeric_limits<float>::max();
  p.x0 = p.y0 = kBig;
  p.x1 = p.y1 = -kBig;
  for (const Vec3& c : p.corners) {
    const Vec3 v = view.ToView(c);
    if (!view.Orthographic() && v.z <= view.NearClip()) {
      p.x0 = p.y0 = -kBig;
      p.x1 = p.y1 = kBig;
      return;
    }
    const Vec2 s = view.ViewToScreen(v);
    p.x0 = std::min(p.x0, s.x), p.y0 = std::min(p.y0, s.y);
    p.x1 = std::max(p.x1, s.x), p.y1 = std::max(p.y1, s.y);
  }
}

// Calls add(x0, y0, x1, y1) with the local box a rect, circle or polygon covers, its stroke included; false for
// text, whose box each caller measures its own way.
template <class Add>
bool AddShapeBox(const engine::Shape& sh, Add&& add) {
  // A stroke is centred on the outline, so only half its width sticks out.
  const float m = sh.strokeWidth > 0 ? sh.strokeWidth / 2 : 0;
  switch (sh.kind) {
    case engine::Shape::Kind::Rect:
      add(sh.center.x - std::fabs(sh.size.x) / 2 - m, sh.center.y - std::fabs(sh.size.y) / 2 - m,
          sh.center.x + std::fabs(sh.size.x) / 2 + m, sh.center.y + std::fabs(sh.size.y) / 2 + m);
      return true;
    case engine::Shape::Kind::Circle: {
      const float r = std::fabs(sh.radius) + m;
      add(sh.center.x - r, sh.center.y - r, sh.center.x + r, sh.center.y + r);
      return true;
    }
    case engine::Shape::Kind::Polygon:
      for (const Vec2& p : sh.points) add(p.x - m, p.y - m, p.x + m, p.y + m);
      return true;
    case engine::Shape::Kind::Text:
      break;
  }
  return false;
}

// The local rectangle a sprite's shapes cover, roughly for text (its width is known only once laid out).
void LocalBounds(const engine::SpriteRenderer& s, float& x0, float& y0, float& x1, float& y1) {
  x0 = y0 = std::numeric_limits<float>::max();
  x1 = y1 = -x0;
  auto add = [&](float ax, float ay, float bx, float by) {
    x0 = std::min(x0, ax), y0 = std::min(y0, ay), x1 = std::max(x1, bx), y1 = std::max(y1, by);
  };
  // The picture's box is joined with those of the shapes, because it isn't known here whether the
  // picture will load, and so which of the two gets drawn.
  if (!s.picture.empty()) add(-s.pictureSize.x / 2, -s.pictureSize.y / 2, s.pictureSize.x / 2, s.pictureSize.y / 2);
  for (const engine::Shape& sh : s.shapes) {
    if (AddShapeBox(sh, add)) continue;
    const float h = std::fabs(sh.size.y), w = h * 0.6f * float(sh.text.size());
    add(sh.center.x - w / 2, sh.center.y - h / 2, sh.center.x + w / 2, sh.center.y + h / 2);
  }
  if (x0 > x1) add(-0.5f, -0.5f, 0.5f, 0.5f);
}
}  // namespace

WorldPainter::Counts WorldPainter::Paint(engine::Scene& scene, const engine::Camera& camera, cairo_t* cr) {
  Counts counts;
  const CameraView view = camera.View(scene.ScreenWidth(), scene.ScreenHeight());
  // Game pieces move and turn every frame; the quicker antialiasing keeps busy screens inside the frame budget
  // and looks the same in motion. UI and text keep the finer one.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);

  facets_.clear();
  items_.clear();
  pieces_.clear();
  for (auto* mesh : scene.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!mesh->visible || !Shown(*mesh)) continue;
    if (mesh->primitive == engine::MeshRenderer::Primitive::Sphere) CollectSphere(*mesh, view);
    else CollectBox(*mesh, view);
  }
  for (auto* s : scene.FindObjectsOfType<engine::SpriteRenderer>())
    if (s->visible && Shown(*s)) CollectSprite(*s, view);
  OrderBackToFront(pieces_, view, order_);

  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i : order_) {
    const Item& it = items_[i];
    if (it.sprite) {
      if (PaintSprite(*it.sprite, view, cr, scene, counts)) ++counts.sprites;
      continue;
    }
    for (size_t k = 0; k < it.facetCount; ++k) PaintFacet(facets_[it.firstFacet + k], cr, counts);
  }
  return counts;
}

void WorldPainter::EndFrame() {
  sprites_.EndFrame();
  // recent_ is keyed by sprite address and nothing here removes single entries, so it is emptied
  // at every 600th frame number. Miss counts simply start over.
  if (sprites_.Frame() % 600 == 0) recent_.clear();
}

void WorldPainter::PaintFacet(const Facet& f, cairo_t* cr, Counts& counts) {
  // A single point marks a sphere, with its centre in points[0] and its size in radius; box faces
  // have three points or more.
  if (f.points.size() == 1) {
    const Vec2 c = f.points[0];
    // Highlight toward the upper left, where the light comes from, falling off to a dark rim.
    PatternPtr g(
        cairo_pattern_create_radial(c.x - f.radius * 0.35, c.y - f.radius * 0.4, f.radius * 0.1, c.x, c.y, f.radius));
    const Color lit = Shade(f.color, 1.05f), dark = Shade(f.color, kAmbient + 0.1f);
    cairo_pattern_add_color_stop_rgba(g.get(), 0, Unit(lit.r), Unit(lit.g), Unit(lit.b), Unit(lit.a));
    cairo_pattern_add_color_stop_rgba(g.get(), 1, Unit(dark.r), Unit(dark.g), Unit(dark.b), Unit(dark.a));
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, f.radius, 0, kTwoPi);
    cairo_set_source(cr, g.get());
    cairo_fill(cr);
    ++counts.spheres;
    return;
  }
  cairo_new_path(cr);
  cairo_move_to(cr, f.points[0].x, f.points[0].y);
  for (size_t i = 1; i < f.points.size(); ++i) cairo_line_to(cr, f.points[i].x, f.points[i].y);
  cairo_close_path(cr);
  SetColor(cr, f.color);
  cairo_fill(cr);
  ++counts.faces;
}

void WorldPainter::CollectBox(const engine::MeshRenderer& mesh, const CameraView& view) {
  const engine::Transform& t = mesh.transform();
  DepthPiece piece;
  // The bits of i pick the sides, bit 0 for x, bit 1 for y and bit 2 for z, so corner 5 is (0.5,
  // -0.5, 0.5). Corners 1, 2 and 4 each differ from corner 0 along one axis, which piece.axes
  // relies on.
  for (int i = 0; i < 8; ++i)
    piece.corners[i] = t.TransformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  for (const Vec3& c : piece.corners)
    if (!Finite(c)) return;
  const Vec3 center = t.TransformPoint({0, 0, 0});
  piece.axes = {Normalized(piece.corners[1] - piece.corners[0]), Normalized(piece.corners[2] - piece.corners[0]),
                Normalized(piece.corners[4] - piece.corners[0])};
  piece.depth = view.ToView(center).z;
  piece.solid = true;
  Bound(piece, view);

  Item item;
  item.firstFacet = facets_.size();
  // Each face: outward axis, in the order faceColors uses, and the four corners, in local units.
  static const Vec3 kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const Vec3 light = Normalized(kToLight);
  const Vec3 camPos = view.Position(), forward = view.Forward();
  std::vector<Vec3> poly, scratch;
  for (int face = 0; face < 6; ++face) {
    const Vec3& axis = kAxes[face];
    const Vec3 u = axis.x != 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 v = axis.z != 0 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    const Vec3 fc = axis * 0.5f;
    const Vec3 faceCenter = t.TransformPoint(fc);
    // The normal from the box centre through the face centre survives any scale, mirrored ones too.
    const Vec3 normal = Normalized(faceCenter - center);
    if (normal.Length() == 0) continue;
    // Negative means the face looks at the camera. In perspective the line from the camera to this
    // very face counts; an orthographic view has one direction for all. Seen from the origin, a
    // face centred at z 9.5 with normal (0, 0, -1) gives -9.5 and is kept.
    const float facing = view.Orthographic() ? Dot(normal, forward) : Dot(normal, faceCenter - camPos);
    if (facing >= 0) continue;
    poly.clear();
    for (const Vec3& p : {fc - u * 0.5f - v * 0.5f, fc + u * 0.5f - v * 0.5f, fc + u * 0.5f + v * 0.5f,
                          fc - u * 0.5f + v * 0.5f})
      poly.push_back(view.ToView(t.TransformPoint(p)));
    // Clipping has to come before projection, because perspective divides by depth and points
    // behind the camera would land in the wrong place. A quad can come out with three to five
    // corners, or none.
    if (!view.Orthographic()) ClipNear(poly, view.NearClip(), scratch);
    if (poly.size() < 3) continue;
    Facet f;
    bool finite = true;
    for (const Vec3& p : poly) {
      const Vec2 s = view.ViewToScreen(p);
      finite = finite && std::isfinite(s.x) && std::isfinite(s.y);
      f.points.push_back(s);
    }
    if (!finite) continue;
    Grow(f.points, 0.5f);
    const Color base = size_t(face) < mesh.faceColors.size() ? mesh.faceColors[face] * mesh.color : mesh.color;
    // A face turned straight to the light gets full intensity, one at 60 degrees gets kAmbient
    // plus half of the rest, and those turned away stay at kAmbient.
    f.color = Shade(base, kAmbient + (1 - kAmbient) * std::max(0.f, Dot(normal, light)));
    facets_.push_back(std::move(f));
  }
  item.facetCount = facets_.size() - item.firstFacet;
  // Returning before either push keeps items_ and pieces_ in step when a box has no face to show.
  if (item.facetCount == 0) return;
  items_.push_back(item);
  pieces_.push_back(piece);
}

void WorldPainter::CollectSphere(const engine::MeshRenderer& mesh, const CameraView& view) {
  const engine::Transform& t = mesh.transform();
  const Vec3 s = t.LossyScale();
  // The unscaled sphere has diameter 1 and the largest scale decides: (2, 3, 1) gives radius 1.5.
  // It stays round under uneven scaling.
  const float radius = 0.5f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  const Vec3 world = t.Position();
  const Vec3 c = view.ToView(world);
  // Written as !(radius > 0) so that NaN is turned away as well as zero. Unlike a box, a sphere is
  // not clipped: in perspective it disappears whole once its centre reaches the near plane.
  if (!(radius > 0) || !Finite(c) || (!view.Orthographic() && c.z <= view.NearClip())) return;
  Facet f;
  f.points.push_back(view.ViewToScreen(c));
  f.radius = radius * view.PixelsPerUnit(c.z);
  f.color = mesh.color;
  if (!std::isfinite(f.points[0].x) || !std::isfinite(f.points[0].y) || !std::isfinite(f.radius)) return;
  DepthPiece piece;
  for (int i = 0; i < 8; ++i)
    piece.corners[i] = world + Vec3{i & 1 ? radius : -radius, i & 2 ? radius : -radius, i & 4 ? radius : -radius};
  piece.axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  piece.depth = c.z;
  piece.solid = true;
  piece.x0 = float(f.points[0].x - f.radius), piece.x1 = float(f.points[0].x + f.radius);
  piece.y0 = float(f.points[0].y - f.radius), piece.y1 = float(f.points[0].y + f.radius);
  // The size is read before the push below, so it is the index this sphere's facet is about to
  // get.
  items_.push_back({nullptr, facets_.size(), 1});
  facets_.push_back(std::move(f));
  pieces_.push_back(piece);
}

void WorldPainter::CollectSprite(const engine::SpriteRenderer& sprite, const CameraView& view) {
  const engine::Transform& t = sprite.transform();
  float x0, y0, x1, y1;
  LocalBounds(sprite, x0, y0, x1, y1);
  DepthPiece piece;
  const Vec3 quad[4] = {t.TransformPoint({x0, y0, 0}), t.TransformPoint({x1, y0, 0}), t.TransformPoint({x1, y1, 0}),
                        t.TransformPoint({x0, y1, 0})};
  for (int i = 0; i < 8; ++i) piece.corners[i] = quad[i % 4];
  const Vec3 o = t.TransformPoint({0, 0, 0});
  const Vec3 ax = Normalized(t.TransformPoint({1, 0, 0}) - o), ay = Normalized(t.TransformPoint({0, 1, 0}) - o);
  piece.axes = {ax, ay, Normalized(Cross(ax, ay))};
  piece.depth = view.ToView(t.Position()).z;
  piece.order = sprite.sortingOrder;
  if (!std::isfinite(piece.depth)) piece.depth = 0;
  Bound(piece, view);
  items_.push_back({&sprite, 0, 0});
  pieces_.push_back(piece);
}

// The box is in pixels relative to the sprite's origin, so it holds wherever the sprite stands on
// screen. Unlike LocalBounds it measures the laid-out text. On false, when nothing was added or a
// side isn't finite, PaintSprite draws the sprite directly.
bool WorldPainter::SpriteBounds(const engine::SpriteRenderer& sprite, bool picture, Vec2 ex, Vec2 ey, double& x0,
                                double& y0, double& x1, double& y1) {
  x0 = y0 = std::numeric_limits<double>::max();
  x1 = y1 = -x0;
  auto addLocal = [&](float lx0, float ly0, float lx1, float ly1) {
    for (const Vec2 p : {Vec2{lx0, ly0}, Vec2{lx1, ly0}, Vec2{lx1, ly1}, Vec2{lx0, ly1}}) {
      const double px = double(ex.x) * p.x + double(ey.x) * p.y, py = double(ex.y) * p.x + double(ey.y) * p.y;
      x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
  };
  if (picture) {
    addLocal(-sprite.pictureSize.x / 2, -sprite.pictureSize.y / 2, sprite.pictureSize.x / 2, sprite.pictureSize.y / 2);
  } else if (sprite.shapes.empty()) {
    addLocal(-0.5f, -0.5f, 0.5f, 0.5f);
  } else {
    for (const engine::Shape& sh : sprite.shapes) {
      if (AddShapeBox(sh, addLocal)) continue;
      const double heightPx = sh.size.y * std::hypot(ey.x, ey.y);
      // This test and the style below have to match those in DrawSprite, or the box would not fit
      // the text drawn there.
      if (sh.text.empty() || !(heightPx >= 1)) continue;
      TextStyle style;
      style.sizePx = heightPx;
      style.align = TextStyle::HAlign::Center;
      const TextBox& box = text_.Get(sh.text, style);
      const double cx = double(ex.x) * sh.center.x + double(ey.x) * sh.center.y;
      const double cy = double(ex.y) * sh.center.x + double(ey.y) * sh.center.y;
      const double a = std::atan2(ex.y, ex.x), c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
      // Extent of the turned text box: 100 by 20 at 90 degrees has c 0 and s 1, giving hw 10 and
      // hh 50.
      const double hw = (box.width * c + box.height * s) / 2, hh = (box.width * s + box.height * c) / 2;
      x0 = std::min(x0, cx - hw), y0 = std::min(y0, cy - hh), x1 = std::max(x1, cx + hw), y1 = std::max(y1, cy + hh);
    }
  }
  return x0 <= x1 && y0 <= y1 && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

bool WorldPainter::PaintSprite(const engine::SpriteRenderer& sprite, const CameraView& view, cairo_t* cr,
                               engine::Scene& scene, Counts& counts) {
  const engine::Transform& t = sprite.transform();
  const Vec3 o3 = t.TransformPoint({0, 0, 0});
  if (!view.Orthographic() && view.ToView(o3).z <= view.NearClip()) return false;
  // The sprite's local plane as an affine map to pixels: exact for an orthographic camera, a good
  // approximation for small sprites under a perspective one.
  const Vec2 o = view.WorldToScreen(o3);
  const Vec2 ex = view.WorldToScreen(t.TransformPoint({1, 0, 0})) - o;
  const Vec2 ey = view.WorldToScreen(t.TransformPoint({0, 1, 0})) - o;
  const double det = double(ex.x) * ey.y - double(ex.y) * ey.x;
  // det is the signed pixel area of one local unit square. Near zero the sprite is edge-on or
  // scaled flat; cairo rejects a matrix that can't be inverted and leaves cr in an error state
  // that stops later drawing too.
  if (!std::isfinite(det) || std::fabs(det) < 1e-9 || !std::isfinite(o.x) || !std::isfinite(o.y)) return false;

  cairo_surface_t* picture = nullptr;
  if (!sprite.picture.empty())
    if (cairo_surface_t* pic = pictures_.Get(sprite.picture, scene.log()))
      if (cairo_image_surface_get_width(pic) > 0 && cairo_image_surface_get_height(pic) > 0 &&
          sprite.pictureSize.x != 0 && sprite.pictureSize.y != 0)
        picture = pic;
  const double alpha = Unit(sprite.color.a);
  if (alpha <= 0) return true;

  // The position o is not passed to the key, so a sprite that merely slides across the screen can
  // go on using the same image.
  const SpriteCache::Key key = SpriteCache::MakeKey(SpriteCache::ContentHash(sprite, picture != nullptr), ex, ey);
  // Far off screen, whole-pixel offsets would not fit an int: such a sprite is drawn directly (and clipped).
  constexpr double kFar = 1e7;
  const bool near = std::fabs(o.x) < kFar && std::fabs(o.y) < kFar;
  SpriteCache::Raster* raster = near ? sprites_.Find(key) : nullptr;
  if (!raster && near) {
    // A sprite that changes every frame would only fill the cache: it is drawn directly until it holds still.
    Recent& recent = recent_[&sprite];
    // The first three misses in a row are rasterised regardless, later ones only if the key equals
    // that of the previous miss. A spinning sprite is thus drawn directly from its fourth miss on;
    // after it stops, the first still frame is direct, the second is rasterised and the third can
    // find the image.
    const bool heldStill = recent.key == key;
    recent.key = key;
    ++recent.misses;
    double x0, y0, x1, y1;
    // SpriteBounds has to run before the tests that follow it, as it sets x0 to y1. The kFar
    // limits guard the conversions to int below.
    if ((recent.misses <= 3 || heldStill) && SpriteBounds(sprite, picture != nullptr, ex, ey, x0, y0, x1, y1) &&
        (x1 - x0 + 3) * (y1 - y0 + 3) <= kMaxRasterPixels && std::fabs(x0) < kFar && std::fabs(x1) < kFar &&
        std::fabs(y0) < kFar && std::fabs(y1) < kFar) {
      // One spare pixel on each side leaves room for antialiased edges. With x0 -10.3 and x1 10.3,
      // ox is -12 and w is 24, and the sprite's origin lands at pixel 12 of the image.
      const int ox = int(std::floor(x0)) - 1, oy = int(std::floor(y0)) - 1;
      const int w = int(std::ceil(x1)) + 1 - ox, h = int(std::ceil(y1)) + 1 - oy;
      SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
      if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
        CairoPtr rc(cairo_create(surface.get()));
        // The image is drawn at full alpha; the sprite's own alpha is applied when it is copied to
        // the screen.
        const Color opaque{sprite.color.r, sprite.color.g, sprite.color.b, 1};
        DrawSprite(sprite, picture, opaque, Vec2{float(-ox), float(-oy)}, ex, ey, rc.get());
        rc.reset();
        cairo_surface_flush(surface.get());
        raster = &sprites_.Insert(key, std::move(surface), ox, oy);
        ++counts.rasterised;
      }
    }
  } else if (auto it = recent_.find(&sprite); it != recent_.end()) {
    // Reached when the image was found or the sprite is far off screen: the run of misses ends, so
    // its next change is rasterised at once.
    it->second.misses = 0;
  }
  if (raster) {
    // Whole-pixel positions line the image up with the screen's grid, so it is copied without
    // resampling, at most half a pixel off. With o.x 100.4 and offsetX -12 it starts at 88.
    const double x = double(std::lround(o.x) + raster->offsetX), y = double(std::lround(o.y) + raster->offsetY);
    if (raster->opaque && alpha >= 1) {
      const int w = cairo_image_surface_get_width(raster->surface.get());
      const int h = cairo_image_surface_get_height(raster->surface.get());
      const int m = raster->rim;
      // The inside as a plain copy, the rim blended around it.
      cairo_set_source_surface(cr, raster->opaque.get(), x, y);
      // With w and h 24 and m 2 this fills the inner 20 by 20. The strips below are 24 by 2 at top
      // and bottom and 2 by 20 at the sides, so no pixel is blended twice.
      cairo_rectangle(cr, x + m, y + m, w - 2 * m, h - 2 * m);
      cairo_fill(cr);
      cairo_set_source_surface(cr, raster->surface.get(), x, y);
      cairo_rectangle(cr, x, y, w, m);
      cairo_rectangle(cr, x, y + h - m, w, m);
      cairo_rectangle(cr, x, y + m, m, h - 2 * m);
      cairo_rectangle(cr, x + w - m, y + m, m, h - 2 * m);
      cairo_fill(cr);
    } else {
      cairo_set_source_surface(cr, raster->surface.get(), x, y);
      if (alpha >= 1) cairo_paint(cr);
      else cairo_paint_with_alpha(cr, alpha);
    }
    ++counts.copied;
    return true;
  }
  DrawSprite(sprite, picture, sprite.color, o, ex, ey, cr);
  return true;
}

// Draws in the sprite's local units through a matrix that puts the local origin at o and maps one
// unit along x and y to ex and ey. PaintSprite uses it both for the screen and for cached images.
void WorldPainter::DrawSprite(const engine::SpriteRenderer& sprite, cairo_surface_t* picture, Color tint, Vec2 o,
                              Vec2 ex, Vec2 ey, cairo_t* cr) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, ex.x, ex.y, ey.x, ey.y, o.x, o.y);
  cairo_save(cr);
  cairo_matrix_t pixels;
  // Kept for text, which has to leave local space again: y runs upwards there, and letters would
  // come out upside down.
  cairo_get_matrix(cr, &pixels);
  cairo_transform(cr, &m);
  if (picture) {
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    // Image rows run downwards, local y runs upwards: the top row sits at +height/2.
    cairo_translate(cr, -sprite.pictureSize.x / 2, sprite.pictureSize.y / 2);
    // One image pixel becomes pictureSize.x / pw local units: 2 units over 64 pixels is 0.03125.
    // PaintSprite passes on no image without pixels, so the divisors are not zero.
    cairo_scale(cr, sprite.pictureSize.x / pw, -sprite.pictureSize.y / ph);
    PaintPicture(cr, picture, tint.a);
    cairo_restore(cr);
    return;
  }
  if (sprite.shapes.empty()) {
    cairo_rectangle(cr, -0.5, -0.5, 1, 1);
    SetColor(cr, tint);
    cairo_fill(cr);
  }
  for (const engine::Shape& sh : sprite.shapes) {
    using K = engine::Shape::Kind;
    cairo_new_path(cr);
    switch (sh.kind) {
      case K::Rect:
        cairo_rectangle(cr, sh.center.x - sh.size.x / 2, sh.center.y - sh.size.y / 2, sh.size.x, sh.size.y);
        break;
      case K::Circle:
        cairo_arc(cr, sh.center.x, sh.center.y, std::fabs(sh.radius), 0, kTwoPi);
        break;
      case K::Polygon:
        if (sh.points.size() < 2) continue;
        cairo_move_to(cr, sh.points[0].x, sh.points[0].y);
        for (size_t i = 1; i < sh.points.size(); ++i) cairo_line_to(cr, sh.points[i].x, sh.points[i].y);
        cairo_close_path(cr);
        break;
      case K::Text: {
        if (sh.text.empty()) continue;
        // Text is laid out in pixels, upright along the sprite's x axis.
        const double cx = o.x + ex.x * sh.center.x + ey.x * sh.center.y;
        const double cy = o.y + ex.y * sh.center.x + ey.y * sh.center.y;
        const double heightPx = sh.size.y * std::hypot(ey.x, ey.y);
        if (!(heightPx >= 1)) continue;
        TextStyle style;
        style.sizePx = heightPx;
        style.align = TextStyle::HAlign::Center;
        const TextBox& box = text_.Get(sh.text, style);
        cairo_save(cr);
        cairo_set_matrix(cr, &pixels);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, std::atan2(ex.y, ex.x));
        // A layout is drawn from its top left corner, so half its size is taken off to centre it
        // on the point.
        cairo_move_to(cr, -box.width / 2, -box.height / 2);
        SetColor(cr, sh.fill * tint);
        pango_cairo_show_layout(cr, box.layout);
        cairo_restore(cr);
        continue;
      }
    }
    const Color fill = sh.fill * tint;
    const bool stroked = sh.strokeWidth > 0 && sh.stroke.a > 0;
    // The fill has to be opaque, as the outline's colour lies under all of it. Polygons take the
    // ordinary stroke, because growing or shrinking one takes more than changing a size.
    if (stroked && fill.a >= 1 && sh.kind != K::Polygon) {
      // An outline around an opaque rectangle or circle is the shape grown by half the line in the line's
      // colour under the shape shrunk by half the line: two fills cost far less than one stroke.
      const float h = sh.strokeWidth / 2;
      cairo_new_path(cr);
      if (sh.kind == K::Rect) {
        cairo_rectangle(cr, sh.center.x - sh.size.x / 2 - h, sh.center.y - sh.size.y / 2 - h, sh.size.x + 2 * h,
                        sh.size.y + 2 * h);
      } else {
        cairo_arc(cr, sh.center.x, sh.center.y, std::fabs(sh.radius) + h, 0, kTwoPi);
      }
      SetColor(cr, sh.stroke * tint);
      cairo_fill(cr);
      // Radius 10 with a stroke of 4 gives an outer circle of 12 and an inner one of 8. If the
      // line leaves no inside, no path is added and the second fill paints nothing, so the shape
      // stays wholly in the stroke's colour.
      const float iw = sh.size.x - 2 * h, ih = sh.size.y - 2 * h, ir = std::fabs(sh.radius) - h;
      if (sh.kind == K::Rect && iw > 0 && ih > 0) {
        cairo_rectangle(cr, sh.center.x - iw / 2, sh.center.y - ih / 2, iw, ih);
      } else if (sh.kind == K::Circle && ir > 0) {
        cairo_arc(cr, sh.center.x, sh.center.y, ir, 0, kTwoPi);
      }
      SetColor(cr, fill);
      cairo_fill(cr);
      continue;
    }
    if (fill.a > 0) {
      SetColor(cr, fill);
      cairo_fill_preserve(cr);
    }
    if (stroked) {
      // The width is in local units, so the matrix scales the line along with the shape.
      cairo_set_line_width(cr, sh.strokeWidth);
      SetColor(cr, sh.stroke * tint);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
  }
  cairo_restore(cr);
}

}  // namespace render
