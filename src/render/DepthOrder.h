#pragma once
// Back-to-front order for the world's convex pieces (boxes, spheres, flat sprites). Sorting by centre depth
// alone draws a long platform over a piece standing on its far end; instead, two pieces whose pictures overlap
// are ordered by a plane that separates them: the one on the camera's side is drawn later. Pieces that
// intersect, or that no tested plane separates, fall back to their centre depth, and so do cycles.
#include <array>
#include <vector>

#include "engine/Math.h"

namespace engine {
class CameraView;
}

namespace render {

struct DepthPiece {
  std::array<engine::Vec3, 8> corners;  // world-space hull (a flat piece repeats its four corners)
  std::array<engine::Vec3, 3> axes;     // the piece's own edge directions in the world, unit length
  float depth = 0;                      // view depth of the centre
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen bounds in pixels
  int order = 0;                        // sorting order: a lower one is always drawn first
  bool solid = false;                   // a mesh; groups without any keep the plain depth order
};

// Fills out with the indices of pieces in paint order.
void OrderBackToFront(const std::vector<DepthPiece>& pieces, const engine::CameraView& view, std::vector<int>& out);

// +1 when a must be drawn after b, -1 when before, 0 when no separating plane says.
int CompareBySeparatingPlane(const DepthPiece& a, const DepthPiece& b, const engine::CameraView& view);

}  // namespace render
