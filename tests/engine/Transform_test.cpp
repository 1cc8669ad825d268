#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}
}  // namespace

TEST(Transform, WorldPlacementComposesScaleRotationAndPosition) {
  Scene scene;
  GameObject& parent = scene.CreateObject("p");
  parent.transform().localPosition = {10, 0, 0};
  parent.transform().localScale = {2, 2, 2};
  parent.transform().SetEulerAngles({0, 0, 90});
  GameObject& child = parent.AddChild("c");
  child.transform().localPosition = {1, 0, 0};
  ExpectNear(child.transform().Position(), {10, 2, 0});
  ExpectNear(child.transform().LossyScale(), {2, 2, 2});
}

TEST(Transform, AttachKeepsWorldPlacement) {
  Scene scene;
  GameObject& parent = scene.CreateObject("p");
  parent.transform().localPosition = {3, -1, 2};
  parent.transform().localScale = {2, 4, 1};
  parent.transform().SetEulerAngles({0, 0, 30});
  GameObject& piece = scene.CreateObject("piece");
  piece.transform().localPosition = {5, 6, 0.1f};
  piece.transform().localScale = {1, 1, 1};
  piece.SetParent(&parent);
  ExpectNear(piece.transform().Position(), {5, 6, 0.1f});
  EXPECT_EQ(parent.transform().Children().back(), &piece.transform()) << "appended as the last child";
  piece.SetParent(nullptr);
  ExpectNear(piece.transform().Position(), {5, 6, 0.1f});
  EXPECT_EQ(scene.Roots().back(), &piece.transform());
}

TEST(Transform, AttachWithoutKeepingWorldUsesLocalValues) {
  Scene scene;
  GameObject& parent = scene.CreateObject("p");
  parent.transform().localPosition = {3, 0, 0};
  GameObject& piece = scene.CreateObject("piece");
  piece.transform().localPosition = {1, 0, 0};
  piece.SetParent(&parent, false);
  ExpectNear(piece.transform().Position(), {4, 0, 0});
}

TEST(Transform, EulerRoundTrip) {
  for (Vec3 e : {Vec3{0, 0, 45}, Vec3{10, 20, 30}, Vec3{-30, 80, -170}}) {
    const Vec3 back = Quat::FromEuler(e).ToEuler();
    ExpectNear(Quat::FromEuler(back).Rotate({1, 2, 3}), Quat::FromEuler(e).Rotate({1, 2, 3}));
  }
}
