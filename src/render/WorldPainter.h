#pragma once
// Paints the world seen by a camera: MeshRenderer boxes and spheres with flat shading (depth sorted, far
// first), then SpriteRenderer shapes in sortingOrder, ties broken by depth (farther first).
#include <cairo.h>

#include <vector>

#include "engine/Math.h"

namespace engine {
class Scene;
class Camera;
class SpriteRenderer;
class MeshRenderer;
}  // namespace engine

namespace render {

class TextCache;
class PictureCache;
class ViewProjection;

class WorldPainter {
 public:
  struct Counts {
    int sprites = 0;  // sprites drawn
    int faces = 0;    // box faces drawn
    int spheres = 0;
  };
  WorldPainter(TextCache& text, PictureCache& pictures) : text_(text), pictures_(pictures) {}
  Counts Paint(engine::Scene& scene, const engine::Camera& camera, cairo_t* cr);

  // Light falls from above, a little from the left and from behind a camera that looks along +x +z, so the
  // three faces of a box it sees get three different shades.
  static constexpr engine::Vec3 kToLight{-0.5f, 1.f, -0.25f};
  static constexpr float kAmbient = 0.35f;

 private:
  struct Facet {
    float depth;
    std::vector<engine::Vec2> points;  // polygon in pixels; one point (the centre) for a sphere
    double radius = 0;                 // sphere radius in pixels
    engine::Color color;
  };
  void CollectBox(const engine::MeshRenderer& mesh, const ViewProjection& view, std::vector<Facet>& out);
  void CollectSphere(const engine::MeshRenderer& mesh, const ViewProjection& view, std::vector<Facet>& out);
  bool PaintSprite(const engine::SpriteRenderer& sprite, const ViewProjection& view, cairo_t* cr,
                   engine::Scene& scene);

  TextCache& text_;
  PictureCache& pictures_;
  std::vector<Facet> facets_;
};

}  // namespace render
