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

TEST_P(CameraPoints, ScreenPointAgreesWithTheFrozenViewTheRendererUses) {
  const CameraView view = cam->View(800, 450);
  for (const Vec3 p : {Vec3{1, 2, 7}, Vec3{-3, 1, 4}, Vec3{2, -2, 20}}) {
    const float depth = view.ToView(p).z;
    if (!GetParam().orthographic && depth <= 0) continue;
    const Vec3 s = cam->WorldToScreenPoint(p);
    const Vec2 w = view.WorldToScreen(p);
    EXPECT_NEAR(s.x, w.x, 0.02);
    EXPECT_NEAR(s.y, w.y, 0.02);
    EXPECT_NEAR(s.z, depth, 1e-4);
  }
}

TEST_P(CameraPoints, ThePointAheadLandsMidScreenAtItsDistance) {
  const Vec3 forward = cam->transform().Rotation().Rotate({0, 0, 1});
  for (float d : {1.f, 7.5f, 40.f}) {
    const Vec3 s = cam->WorldToScreenPoint(cam->transform().Position() + forward * d);
    EXPECT_NEAR(s.x, 400, 0.02) << "distance " << d;
    EXPECT_NEAR(s.y, 225, 0.02) << "distance " << d;
    EXPECT_NEAR(s.z, d, 1e-3) << "distance " << d;
  }
  if (GetParam().orthographic) {
    // The view's top-left corner is the top-left pixel.
    const Vec3 corner = cam->transform().Position() +
                        cam->transform().Rotation().Rotate({-cam->HalfWidth(), cam->HalfHeight(), 5});
    const Vec3 s = cam->WorldToScreenPoint(corner);
    EXPECT_NEAR(s.x, 0, 0.02);
    EXPECT_NEAR(s.y, 0, 0.02);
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

TEST(CameraScreen, AnEmptyScreenGivesFinitePoints) {
  Scene scene;
  scene.SetScreenSize(0, 0);
  auto& cam = scene.CreateObject("cam").AddComponent<Camera>();
  for (bool ortho : {true, false}) {
    cam.orthographic = ortho;
    const Vec3 s = cam.WorldToScreenPoint({1, 2, 3});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z)) << ortho;
  }
}

}  // namespace
