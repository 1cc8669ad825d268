#include "render/DepthOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// An axis-aligned box piece covering the whole screen, so every pair is compared.
render::DepthPiece BoxPiece(const CameraView& view, Vec3 lo, Vec3 hi, int order = 0) {
  render::DepthPiece p;
  for (int i = 0; i < 8; ++i) p.corners[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
  p.axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  p.depth = view.ToView((lo + hi) * 0.5f).z;
  p.x0 = p.y0 = -1e9f;
  p.x1 = p.y1 = 1e9f;
  p.order = order;
  p.solid = true;
  return p;
}

class DepthOrderTest : public ::testing::Test {
 protected:
  DepthOrderTest() {
    scene.SetScreenSize(800, 450);
    GameObject& o = scene.CreateObject("cam");
    Camera& c = o.AddComponent<Camera>();
    c.orthographic = false;
    o.transform().localPosition = {-8, 5, -8};
    o.transform().localRotation = Quat::FromEuler({24, 45, 0});
    cam = &c;
  }
  CameraView View() const { return cam->View(800, 450); }
  Scene scene;
  Camera* cam = nullptr;
};

TEST_F(DepthOrderTest, SeparatedPiecesFollowThePlaneNotTheCentreDepth) {
  const CameraView view = View();
  // A long slab and a small piece on its far end: the slab's centre is nearer, yet it goes first.
  std::vector<render::DepthPiece> pieces = {BoxPiece(view, {2.8f, 0.25f, -0.1f}, {3.2f, 0.75f, 0.1f}),
                                            BoxPiece(view, {-3.5f, -0.25f, -0.5f}, {3.5f, 0.25f, 0.5f})};
  ASSERT_LT(pieces[1].depth, pieces[0].depth);
  std::vector<int> order;
  render::OrderBackToFront(pieces, view, order);
  EXPECT_EQ(order, (std::vector<int>{1, 0}));
  EXPECT_EQ(render::CompareBySeparatingPlane(pieces[0], pieces[1], view), 1);
  EXPECT_EQ(render::CompareBySeparatingPlane(pieces[1], pieces[0], view), -1);
}

TEST_F(DepthOrderTest, IntersectingPiecesFallBackToDepthAndOrdersStayApart) {
  const CameraView view = View();
  std::vector<render::DepthPiece> pieces = {BoxPiece(view, {0, 0, 0}, {2, 2, 2}), BoxPiece(view, {1, 1, 1}, {3, 3, 3}),
                                            BoxPiece(view, {-5, 0, -5}, {-4, 1, -4}, -1)};
  EXPECT_EQ(render::CompareBySeparatingPlane(pieces[0], pieces[1], view), 0);
  std::vector<int> order;
  render::OrderBackToFront(pieces, view, order);
  // The lower sorting order first although it is nearest; then the farther centre of the overlapping pair.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST_F(DepthOrderTest, EveryPieceComesOutOnceWhateverTheirArrangement) {
  const CameraView view = View();
  std::vector<render::DepthPiece> pieces;
  // A pile of touching, intersecting and separate boxes, including ones around and behind the camera.
  for (int i = 0; i < 40; ++i) {
    const float x = float(i % 7) - 3, z = float(i % 5) - 2, y = float(i % 3) * 0.5f;
    pieces.push_back(BoxPiece(view, {x, y, z}, {x + 1.5f + (i % 4), y + 0.5f, z + 0.7f}, i % 2));
  }
  pieces.push_back(BoxPiece(view, {-9, 4, -9}, {-7, 6, -7}));
  std::vector<int> order;
  render::OrderBackToFront(pieces, view, order);
  ASSERT_EQ(order.size(), pieces.size());
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> all(pieces.size());
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(sorted, all);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LE(pieces[order[i - 1]].order, pieces[order[i]].order);
}

}  // namespace
