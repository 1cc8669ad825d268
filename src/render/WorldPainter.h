#pragma once
// Paints the world seen by a camera: MeshRenderer boxes (flat shaded, a colour per face if given) and spheres,
// and SpriteRenderer shapes, in one back-to-front order so a box can hide a sprite and the reverse. Sprites
// keep their sortingOrder; within one order pieces are ordered by depth (see DepthOrder). Sprites are copied
// from rasters cached at their final orientation and scale.
#include <cairo.h>

#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "render/DepthOrder.h"
#include "render/SpriteCache.h"

namespace engine {
class Scene;
class Camera;
class CameraView;
class SpriteRenderer;
class MeshRenderer;
}  // namespace engine

namespace render {

class TextCache;
class PictureCache;

class WorldPainter {
 public:
  struct Counts {
    int sprites = 0;      // sprites drawn
    int faces = 0;        // box faces drawn
    int spheres = 0;
    int rasterised = 0;   // sprite rasters drawn anew this frame
    int copied = 0;       // sprites copied from a cached raster
  };
  WorldPainter(TextCache& text, PictureCache& pictures) : text_(text), pictures_(pictures) {}
  Counts Paint(engine::Scene& scene, const engine::Camera& camera, cairo_t* cr);
  // Lets rasters that were not shown for a while go; once per frame.
  void EndFrame();
  const SpriteCache& Sprites() const { return sprites_; }

  // Light falls from above, a little from the left and from behind a camera that looks along +x +z, so the
  // three faces of a box it sees get three different shades.
  static constexpr engine::Vec3 kToLight{-0.5f, 1.f, -0.25f};
  static constexpr float kAmbient = 0.35f;
  // A sprite whose raster would be larger than this is drawn directly.
  static constexpr double kMaxRasterPixels = 2048.0 * 2048.0;

 private:
  struct Facet {
    std::vector<engine::Vec2> points;  // polygon in pixels; one point (the centre) for a sphere
    double radius = 0;                 // sphere radius in pixels
    engine::Color color;
  };
  struct Item {
    const engine::SpriteRenderer* sprite = nullptr;  // or a mesh's facets
    size_t firstFacet = 0, facetCount = 0;
  };
  void CollectBox(const engine::MeshRenderer& mesh, const engine::CameraView& view);
  void CollectSphere(const engine::MeshRenderer& mesh, const engine::CameraView& view);
  void CollectSprite(const engine::SpriteRenderer& sprite, const engine::CameraView& view);
  void PaintFacet(const Facet& f, cairo_t* cr, Counts& counts);
  bool PaintSprite(const engine::SpriteRenderer& sprite, const engine::CameraView& view, cairo_t* cr,
                   engine::Scene& scene, Counts& counts);
  // Draws the sprite with its origin at pixel o and its local axes along ex and ey, in cr's current space.
  void DrawSprite(const engine::SpriteRenderer& sprite, cairo_surface_t* picture, engine::Color tint,
                  engine::Vec2 o, engine::Vec2 ex, engine::Vec2 ey, cairo_t* cr);
  // Pixel bounds (relative to the origin) of what DrawSprite paints.
  bool SpriteBounds(const engine::SpriteRenderer& sprite, bool picture, engine::Vec2 ex, engine::Vec2 ey,
                    double& x0, double& y0, double& x1, double& y1);

  TextCache& text_;
  PictureCache& pictures_;
  SpriteCache sprites_;
  std::vector<Facet> facets_;
  std::vector<Item> items_;
  std::vector<DepthPiece> pieces_;
  std::vector<int> order_;
  // A sprite that changes every frame would only churn the cache: after a few misses in a row it is drawn
  // directly, until it shows the same key two frames running.
  struct Recent {
    SpriteCache::Key key;
    int misses = 0;
  };
  std::unordered_map<const engine::SpriteRenderer*, Recent> recent_;
};

}  // namespace render
