// Frames drawn between fixed steps show poses interpolated between the last two steps; logic never sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Moves its object along x at a constant speed in fixed steps; at teleportAt it sets the position outright.
class Mover : public Component {
 public:
  float perStep = 0.1f;
  int steps = 0;
  int teleportAt = -1;
  float turnPerStep = 0;
  void FixedUpdate() override {
    ++steps;
    if (steps == teleportAt) {
      transform().localPosition = {-50, 7, 0};
      return;
    }
    transform().localPosition.x += perStep;
    if (turnPerStep != 0) transform().SetEulerAngles({0, 0, steps * turnPerStep});
  }
};

class SetInUpdate : public Component {
 public:
  void Update() override { transform().localPosition.y = 3; }
};

constexpr double kDisplayFrame = 1.0 / 60;  // the scene steps at 50 Hz (fixedDeltaTime 0.02)

struct Interpolation : ::testing::Test {
  Interpolation() {
    ship = &scene.CreateObject("Ship");
    mover = &ship->AddComponent<Mover>();
    scene.Tick(kDisplayFrame);  // starts the mover
    for (int i = 0; i < 6; ++i) scene.Tick(kDisplayFrame);  // in motion: a few steps behind it
  }
  Vec3 Shown(GameObject& o) {
    Scene::InterpolatedPoses poses(scene);
    return o.transform().Position();
  }
  Scene scene;
  GameObject* ship = nullptr;
  Mover* mover = nullptr;
};

TEST_F(Interpolation, EveryFrameShowsANewPoseWithinOneStepOfTheSimulatedOne) {
  float last = Shown(*ship).x;
  for (int frame = 0; frame < 120; ++frame) {
    scene.Tick(kDisplayFrame);
    const float simulated = ship->transform().localPosition.x;
    const float shown = Shown(*ship).x;
    EXPECT_GT(shown, last) << "frame " << frame << " repeats the one before";
    EXPECT_LE(shown, simulated + 1e-5f);
    EXPECT_GE(shown, simulated - mover->perStep - 1e-5f) << "more than one step's motion behind";
    // The shown pose is the one between the last two steps at the time left over.
    const float expected = simulated - mover->perStep * (1 - float(scene.StepFraction()));
    EXPECT_NEAR(shown, expected, 1e-4f);
    EXPECT_EQ(ship->transform().localPosition.x, simulated) << "the simulated pose comes back";
    last = shown;
  }
}

TEST_F(Interpolation, RotationIsInterpolatedToo) {
  mover->turnPerStep = 10;
  for (int i = 0; i < 3; ++i) scene.Tick(kDisplayFrame);
  float last = -1;
  for (int frame = 0; frame < 6; ++frame) {
    scene.Tick(kDisplayFrame);
    Scene::InterpolatedPoses poses(scene);
    const float angle = ship->transform().EulerAngles().z;
    EXPECT_NE(angle, last);
    EXPECT_LE(angle, mover->steps * 10.f + 1e-3f);
    EXPECT_GE(angle, (mover->steps - 1) * 10.f - 1e-3f);
    last = angle;
  }
}

TEST_F(Interpolation, ATeleportIsShownWhereItLandedNotSmeared) {
  mover->teleportAt = mover->steps + 1;
  while (mover->steps < mover->teleportAt) scene.Tick(kDisplayFrame);
  const Vec3 shown = Shown(*ship);
  EXPECT_EQ(shown.x, -50);
  EXPECT_EQ(shown.y, 7);
  // Moving on from there, it is interpolated again once it moves as before.
  for (int i = 0; i < 4; ++i) scene.Tick(kDisplayFrame);
  EXPECT_LT(Shown(*ship).x, ship->transform().localPosition.x);
}

TEST_F(Interpolation, WhatLogicSetsAfterTheStepOrMadeInItIsShownAsSet) {
  ship->AddComponent<SetInUpdate>();
  scene.Tick(kDisplayFrame);
  scene.Tick(kDisplayFrame);
  EXPECT_EQ(Shown(*ship).x, ship->transform().localPosition.x) << "changed in Update: not interpolated";

  class Spawner : public Component {
   public:
    GameObject* made = nullptr;
    void FixedUpdate() override {
      if (!made) made = &scene().CreateObject("Bullet");
      made->transform().localPosition = {4, 4, 0};
      made->transform().localScale = {2, 2, 2};
    }
  };
  auto& spawner = scene.CreateObject("Spawner").AddComponent<Spawner>();
  while (!spawner.made) scene.Tick(kDisplayFrame);
  Scene::InterpolatedPoses poses(scene);
  EXPECT_EQ(spawner.made->transform().Position().x, 4);
  EXPECT_EQ(spawner.made->transform().LossyScale().x, 2) << "nothing to come from: not grown from zero";
}

TEST_F(Interpolation, AChildOfAMovingParentMovesWithIt) {
  GameObject& gun = ship->AddChild("Gun");
  gun.transform().localPosition = {0, 1, 0};
  for (int i = 0; i < 5; ++i) scene.Tick(kDisplayFrame);
  const Vec3 shownShip = Shown(*ship);
  const Vec3 shownGun = Shown(gun);
  EXPECT_NEAR(shownGun.x, shownShip.x, 1e-5f);
  EXPECT_LT(shownGun.x, gun.transform().Position().x);
}

// The game's own results do not depend on whether frames were drawn interpolated.
TEST(InterpolationLogic, DrawingInterpolatedFramesChangesNoSimulatedState) {
  auto run = [](bool draw) {
    Scene scene;
    GameObject& o = scene.CreateObject("Ship");
    auto& m = o.AddComponent<Mover>();
    m.perStep = 0.37f;
    m.teleportAt = 40;
    std::vector<float> xs;
    for (int i = 0; i < 200; ++i) {
      scene.Tick(kDisplayFrame);
      if (draw) Scene::InterpolatedPoses poses(scene);
      xs.push_back(o.transform().localPosition.x);
    }
    return xs;
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
