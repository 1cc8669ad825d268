/*
 * Compares render::ViewProjection with the engine Camera it is built from: the same world points
 * must reach the same pixels and depth in both projections, and the pixel scale must depend on
 * distance only in perspective.
 */
#include "render/ViewProjection.h"

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// The renderer splits the camera's projection to clip at the near plane; both halves together must agree with
// the camera's own WorldToViewport, which games use to place things on screen.
TEST(ViewProjection, AgreesWithTheCamera) {
  Scene scene;
  scene.SetScreenSize(800, 600);
  GameObject& o = scene.CreateObject("Cam");
  Camera& cam = o.AddComponent<Camera>();
  const Vec3 points[] = {{0, 0, 5}, {1, 2, 7}, {-3, 1, 4}, {2, -2, 20}};
  for (bool ortho : {true, false}) {
    cam.orthographic = ortho;
    cam.orthographicSize = 4;
    cam.fieldOfView = 50;
    o.transform().localPosition = {1, 2, -3};
    o.transform().localRotation = Quat::FromEuler({20, 35, 5});
    render::ViewProjection view(cam, 800, 600);
    for (const Vec3& p : points) {
      const Vec3 vp = cam.WorldToViewport(p);
      // In perspective a point at or behind the camera has no meaningful screen position, so it is
      // left out.
      if (!ortho && vp.z <= 0) continue;
      const Vec2 px = view.WorldToScreen(p);
      // The viewport runs from -1 to 1 with y up, the screen from the top left with y down: a
      // viewport y of 0.5 is pixel row 150 of 600.
      EXPECT_NEAR(px.x, (vp.x + 1) / 2 * 800, 0.01) << (ortho ? "ortho" : "perspective");
      EXPECT_NEAR(px.y, (1 - vp.y) / 2 * 600, 0.01);
      EXPECT_NEAR(view.ToView(p).z, vp.z, 1e-4);
    }
  }
}

TEST(ViewProjection, PixelsPerUnitShrinkWithDistanceInPerspectiveOnly) {
  Scene scene;
  scene.SetScreenSize(640, 360);
  Camera& cam = scene.CreateObject("Cam").AddComponent<Camera>();
  cam.orthographicSize = 5;
  render::ViewProjection ortho(cam, 640, 360);
  // An orthographic size of 5 is half the view height, so 360 pixels cover 10 units.
  EXPECT_DOUBLE_EQ(ortho.PixelsPerUnit(1), 36);
  EXPECT_DOUBLE_EQ(ortho.PixelsPerUnit(100), 36);
  cam.orthographic = false;
  render::ViewProjection persp(cam, 640, 360);
  EXPECT_NEAR(persp.PixelsPerUnit(2) / persp.PixelsPerUnit(4), 2, 1e-9);
}

}  // namespace
