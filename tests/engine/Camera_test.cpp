#include "engine/Camera.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

struct CameraCase {
  const char* name;
  bool orthographic;
  Vec3 position, euler;
};

class CameraPoints : public ::testing::TestWithParam<CameraCase> {
 protected:
  CameraPoints() {
    scene.SetScreenSize(800, 450);
    GameObject& o = scene.CreateObject("cam");
    cam = &o.AddComponent<Camera>();
    cam->orthographic = GetParam().orthographic;
    cam->orthographicSize = 4;
    cam->fieldOfView = 50;
    o.transform().localPosition = GetParam().position;
    o.transform().localRotation = Quat::FromEuler(GetParam().euler);
  }
  Scene scene;
  Camera* cam = nullptr;
};

TEST_P(CameraPoints, RayUnderAPixelProjectsBackOntoThatPixel) {
  for (const Vec2 px : {Vec2{400, 225}, Vec2{0, 0}, Vec2{799, 449}, Vec2{123.5f, 301}}) {
    const Camera::Ray ray = cam->ScreenPointToRay(px);
    EXPECT_NEAR(ray.direction.Length(), 1, 1e-5);
    for (float d : {0.f, 1.f, 7.5f, 40.f}) {
      const Vec3 s = cam->WorldToScreenPoint(ray.At(d));
      EXPECT_NEAR(s.x, px.x, 0.02) << "distance " << d;
      EXPECT_NEAR(s.y, px.y, 0.02) << "distance " << d;
      // Depth along the view: the distance itself orthographically, never nearer than the near plane otherwise.
      if (GetParam().orthographic) EXPECT_NEAR(s.z, d, 1e-3);
      else EXPECT_GE(s.z, cam->nearClip - 1e-4);
    }
  }
}

TEST_P(CameraPoints, ScreenPointAgreesWithViewportAndStartsAtTheRightPlane) {
  const Vec3 forward = cam->transform().Rotation().Rotate({0, 0, 1});
  for (const Vec3 p : {Vec3{1, 2, 7}, Vec3{-3, 1, 4}, Vec3{2, -2, 20}}) {
    const Vec3 vp = cam->WorldToViewport(p);
    if (vp.z <= 0) continue;
    const Vec3 s = cam->WorldToScreenPoint(p);
    EXPECT_NEAR(s.x, (vp.x + 1) / 2 * 800, 0.02);
    EXPECT_NEAR(s.y, (1 - vp.y) / 2 * 450, 0.02);
    EXPECT_NEAR(s.z, vp.z, 1e-4);
  }
  const Camera::Ray centre = cam->ScreenPointToRay({400, 225});
  EXPECT_NEAR(Dot(centre.direction, forward), 1, 1e-5);
  // Perspective rays leave from the near plane, orthographic ones from the camera's own plane.
  const float start = Dot(centre.origin - cam->transform().Position(), forward);
  EXPECT_NEAR(start, GetParam().orthographic ? 0 : cam->nearClip, 1e-4);
  const Camera::Ray corner = cam->ScreenPointToRay({0, 0});
  if (GetParam().orthographic) {
    EXPECT_NEAR(Dot(corner.direction, forward), 1, 1e-5);
    // The top-left pixel's ray runs along the view's left and top edges.
    const Vec3 local = cam->transform().Rotation().Inverse().Rotate(corner.origin - cam->transform().Position());
    EXPECT_NEAR(local.x, -cam->HalfWidth(), 1e-4);
    EXPECT_NEAR(local.y, cam->HalfHeight(), 1e-4);
  } else {
    EXPECT_LT(Dot(corner.direction, forward), 0.95f);
  }
}

INSTANTIATE_TEST_SUITE_P(BothProjections, CameraPoints,
                         ::testing::Values(CameraCase{"ortho", true, {0, 0, -10}, {0, 0, 0}},
                                           CameraCase{"ortho_turned", true, {1, 2, -3}, {20, 35, 5}},
                                           CameraCase{"persp", false, {0, 0, 0}, {0, 0, 0}},
                                           CameraCase{"persp_game_view", false, {-8, 5, -8}, {24, 45, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraScreen, PointsBehindAPerspectiveCameraAreFlagged) {
  Scene scene;
  scene.SetScreenSize(640, 360);
  auto& cam = scene.CreateObject("cam").AddComponent<Camera>();
  cam.orthographic = false;
  EXPECT_LE(cam.WorldToScreenPoint({0, 0, -1}).z, 0);
  EXPECT_LE(cam.WorldToScreenPoint({0, 0, 0}).z, 0);
  // A 90 degree view puts a point at 45 degrees up on the top edge.
  cam.fieldOfView = 90;
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 2, 2}).y, 0, 1e-3);
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 2, 2}).x, 320, 1e-3);
}

TEST(CameraScreen, AnEmptyScreenGivesFiniteRays) {
  Scene scene;
  scene.SetScreenSize(0, 0);
  auto& cam = scene.CreateObject("cam").AddComponent<Camera>();
  for (bool ortho : {true, false}) {
    cam.orthographic = ortho;
    const Camera::Ray r = cam.ScreenPointToRay({10, 10});
    EXPECT_TRUE(std::isfinite(r.direction.x) && std::isfinite(r.direction.y) && std::isfinite(r.direction.z));
    EXPECT_NEAR(r.direction.Length(), 1, 1e-5);
  }
}

}  // namespace
