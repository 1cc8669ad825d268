#include "render/WorldPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/CairoHandles.h"
#include "render/Paint.h"
#include "render/PictureCache.h"
#include "render/TextCache.h"
#include "render/ViewProjection.h"

namespace render {
namespace {
using engine::Color;
using engine::Vec2;
using engine::Vec3;
constexpr double kTwoPi = 6.28318530717959;

Vec3 Normalized(Vec3 v) {
  const float l = v.Length();
  return l > 1e-9f ? v * (1.f / l) : Vec3{};
}

bool Shown(const engine::Component& c) {
  return c.enabled && c.gameObject().ActiveInHierarchy() && !c.IsDestroying();
}

Color Shade(Color c, float intensity) { return {c.r * intensity, c.g * intensity, c.b * intensity, c.a}; }

// Keeps the part of a camera-space polygon in front of the near plane.
std::vector<Vec3> ClipNear(const std::vector<Vec3>& poly, float near) {
  std::vector<Vec3> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec3 a = poly[i], b = poly[(i + 1) % poly.size()];
    const bool aIn = a.z >= near, bIn = b.z >= near;
    if (aIn) out.push_back(a);
    if (aIn != bIn) {
      const float t = (near - a.z) / (b.z - a.z);
      out.push_back(a + (b - a) * t);
    }
  }
  return out;
}
}  // namespace

WorldPainter::Counts WorldPainter::Paint(engine::Scene& scene, const engine::Camera& camera, cairo_t* cr) {
  Counts counts;
  const ViewProjection view(camera, scene.ScreenWidth(), scene.ScreenHeight());
  // Game pieces move and turn every frame; the quicker antialiasing keeps busy screens inside the frame budget
  // and looks the same in motion. UI and text keep the finer one.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);

  facets_.clear();
  for (auto* mesh : scene.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!mesh->visible || !Shown(*mesh)) continue;
    if (mesh->primitive == engine::MeshRenderer::Primitive::Sphere) CollectSphere(*mesh, view, facets_);
    else CollectBox(*mesh, view, facets_);
  }
  std::stable_sort(facets_.begin(), facets_.end(), [](const Facet& a, const Facet& b) { return a.depth > b.depth; });
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const Facet& f : facets_) {
    if (f.points.size() == 1) {
      const Vec2 c = f.points[0];
      // Highlight toward the upper left, where the light comes from, falling off to a dark rim.
      PatternPtr g(cairo_pattern_create_radial(c.x - f.radius * 0.35, c.y - f.radius * 0.4, f.radius * 0.1, c.x, c.y,
                                               f.radius));
      const Color lit = Shade(f.color, 1.05f), dark = Shade(f.color, kAmbient + 0.1f);
      cairo_pattern_add_color_stop_rgba(g.get(), 0, Unit(lit.r), Unit(lit.g), Unit(lit.b), Unit(lit.a));
      cairo_pattern_add_color_stop_rgba(g.get(), 1, Unit(dark.r), Unit(dark.g), Unit(dark.b), Unit(dark.a));
      cairo_new_path(cr);
      cairo_arc(cr, c.x, c.y, f.radius, 0, kTwoPi);
      cairo_set_source(cr, g.get());
      cairo_fill(cr);
      ++counts.spheres;
      continue;
    }
    cairo_new_path(cr);
    cairo_move_to(cr, f.points[0].x, f.points[0].y);
    for (size_t i = 1; i < f.points.size(); ++i) cairo_line_to(cr, f.points[i].x, f.points[i].y);
    cairo_close_path(cr);
    SetColor(cr, f.color);
    cairo_fill_preserve(cr);
    // A hairline of the same colour closes the antialiasing seams between neighbouring faces.
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    ++counts.faces;
  }

  struct Item {
    const engine::SpriteRenderer* sprite;
    int order;
    float depth;
  };
  std::vector<Item> items;
  for (auto* s : scene.FindObjectsOfType<engine::SpriteRenderer>())
    if (s->visible && Shown(*s))
      items.push_back({s, s->sortingOrder, view.ToView(s->transform().Position()).z});
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.order != b.order ? a.order < b.order : a.depth > b.depth;
  });
  for (const Item& it : items)
    if (PaintSprite(*it.sprite, view, cr, scene)) ++counts.sprites;
  return counts;
}

void WorldPainter::CollectBox(const engine::MeshRenderer& mesh, const ViewProjection& view, std::vector<Facet>& out) {
  const engine::Transform& t = mesh.transform();
  // Each face: outward axis and the four corners, in local units of the unit cube.
  static const Vec3 kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const Vec3 center = t.TransformPoint({0, 0, 0});
  const Vec3 light = Normalized(kToLight);
  const Vec3 camPos = view.CameraPosition(), forward = view.Forward();
  for (const Vec3& axis : kAxes) {
    // Two axes spanning the face, perpendicular to its normal.
    const Vec3 u = axis.x != 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 v = axis.z != 0 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    const Vec3 fc = axis * 0.5f;
    const Vec3 local[4] = {fc - u * 0.5f - v * 0.5f, fc + u * 0.5f - v * 0.5f, fc + u * 0.5f + v * 0.5f,
                           fc - u * 0.5f + v * 0.5f};
    const Vec3 faceCenter = t.TransformPoint(fc);
    // The normal from the box centre through the face centre survives any scale, mirrored ones too.
    const Vec3 normal = Normalized(faceCenter - center);
    if (normal.Length() == 0) continue;
    const float facing = view.Orthographic() ? Dot(normal, forward) : Dot(normal, faceCenter - camPos);
    if (facing >= 0) continue;
    std::vector<Vec3> poly;
    for (const Vec3& p : local) poly.push_back(view.ToView(t.TransformPoint(p)));
    if (!view.Orthographic()) poly = ClipNear(poly, view.NearClip());
    if (poly.size() < 3) continue;
    Facet f;
    f.depth = 0;
    for (const Vec3& p : poly) {
      f.points.push_back(view.ViewToScreen(p));
      f.depth += p.z;
    }
    f.depth /= poly.size();
    if (!std::isfinite(f.depth)) continue;
    bool finite = true;
    for (const Vec2& p : f.points) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    if (!finite) continue;
    f.color = Shade(mesh.color, kAmbient + (1 - kAmbient) * std::max(0.f, Dot(normal, light)));
    out.push_back(std::move(f));
  }
}

void WorldPainter::CollectSphere(const engine::MeshRenderer& mesh, const ViewProjection& view,
                                 std::vector<Facet>& out) {
  const engine::Transform& t = mesh.transform();
  const Vec3 s = t.LossyScale();
  const float radius = 0.5f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  const Vec3 c = view.ToView(t.Position());
  if (!(radius > 0) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) ||
      (!view.Orthographic() && c.z <= view.NearClip()))
    return;
  Facet f;
  f.depth = c.z;
  f.points.push_back(view.ViewToScreen(c));
  f.radius = radius * view.PixelsPerUnit(c.z);
  f.color = mesh.color;
  out.push_back(std::move(f));
}

bool WorldPainter::PaintSprite(const engine::SpriteRenderer& sprite, const ViewProjection& view, cairo_t* cr,
                               engine::Scene& scene) {
  const engine::Transform& t = sprite.transform();
  const Vec3 o3 = t.TransformPoint({0, 0, 0});
  if (!view.Orthographic()) {
    const float z = view.ToView(o3).z;
    if (z <= view.NearClip()) return false;
  }
  // The sprite's local plane as an affine map to pixels: exact for an orthographic camera, a good
  // approximation for small sprites under a perspective one.
  const Vec2 o = view.WorldToScreen(o3);
  const Vec2 ex = view.WorldToScreen(t.TransformPoint({1, 0, 0})) - o;
  const Vec2 ey = view.WorldToScreen(t.TransformPoint({0, 1, 0})) - o;
  const double det = double(ex.x) * ey.y - double(ex.y) * ey.x;
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
  cairo_matrix_t m;
  cairo_matrix_init(&m, ex.x, ex.y, ey.x, ey.y, o.x, o.y);

  cairo_save(cr);
  cairo_matrix_t pixels;
  cairo_get_matrix(cr, &pixels);
  cairo_transform(cr, &m);
  bool drewPicture = false;
  if (!sprite.picture.empty())
    if (cairo_surface_t* pic = pictures_.Get(sprite.picture, scene.log())) {
      const int pw = cairo_image_surface_get_width(pic), ph = cairo_image_surface_get_height(pic);
      if (pw > 0 && ph > 0 && sprite.pictureSize.x != 0 && sprite.pictureSize.y != 0) {
        cairo_save(cr);
        // Image rows run downwards, local y runs upwards: the top row sits at +height/2.
        cairo_translate(cr, -sprite.pictureSize.x / 2, sprite.pictureSize.y / 2);
        cairo_scale(cr, sprite.pictureSize.x / pw, -sprite.pictureSize.y / ph);
        PaintPicture(cr, pic, sprite.color.a);
        cairo_restore(cr);
        drewPicture = true;
      }
    }
  if (!drewPicture && sprite.shapes.empty()) {
    cairo_rectangle(cr, -0.5, -0.5, 1, 1);
    SetColor(cr, sprite.color);
    cairo_fill(cr);
  }
  for (const engine::Shape& sh : sprite.shapes) {
    if (drewPicture) break;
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
        cairo_move_to(cr, -box.width / 2, -box.height / 2);
        SetColor(cr, sh.fill * sprite.color);
        pango_cairo_show_layout(cr, box.layout);
        cairo_restore(cr);
        continue;
      }
    }
    const Color fill = sh.fill * sprite.color;
    const bool stroked = sh.strokeWidth > 0 && sh.stroke.a > 0;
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
      SetColor(cr, sh.stroke * sprite.color);
      cairo_fill(cr);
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
      cairo_set_line_width(cr, sh.strokeWidth);
      SetColor(cr, sh.stroke * sprite.color);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
  }
  cairo_restore(cr);
  return true;
}

}  // namespace render
