#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

struct Hits : Component {
  std::vector<std::string> with;
  void OnTriggerEnter(Collider& other) override { with.push_back(other.gameObject().name); }
};

GameObject& Ball(Scene& s, const std::string& name, Vec3 pos, Vec2 vel, bool body = true) {
  GameObject& o = s.CreateObject(name);
  o.transform().localPosition = pos;
  if (body) o.AddComponent<Rigidbody2D>().velocity = vel;
  o.AddComponent<CircleCollider2D>(0.5f);
  o.AddComponent<Hits>();
  return o;
}

}  // namespace

TEST(Physics, BodiesMoveByVelocityEachFixedStep) {
  Scene scene;
  GameObject& b = Ball(scene, "b", {0, 0, 0}, {1, -2});
  for (int i = 0; i < 50; ++i) scene.Tick(0.02);
  EXPECT_NEAR(b.transform().Position().x, 1.0f, 1e-4);
  EXPECT_NEAR(b.transform().Position().y, -2.0f, 1e-4);
}

TEST(Physics, EnterIsReportedOncePerNewPairOnBothSides) {
  Scene scene;
  GameObject& a = Ball(scene, "a", {-3, 0, 0}, {5, 0});
  GameObject& wall = scene.CreateObject("wall");
  wall.AddComponent<BoxCollider2D>(Vec2{1, 4});
  auto& wallHits = wall.AddComponent<Hits>();
  for (int i = 0; i < 60; ++i) scene.Tick(0.02);  // a passes through the wall over several steps
  EXPECT_EQ(a.GetComponent<Hits>()->with, std::vector<std::string>{"wall"});
  EXPECT_EQ(wallHits.with, std::vector<std::string>{"a"});
  // Coming back makes a new contact.
  a.GetComponent<Rigidbody2D>()->velocity = {-5, 0};
  for (int i = 0; i < 60; ++i) scene.Tick(0.02);
  EXPECT_EQ(wallHits.with.size(), 2u);
}

TEST(Physics, PairsWithoutAnyBodyDoNotReport) {
  Scene scene;
  GameObject& a = Ball(scene, "a", {0, 0, 0}, {}, false);
  Ball(scene, "b", {0.2f, 0, 0}, {}, false);
  scene.Tick(0.02);
  EXPECT_TRUE(a.GetComponent<Hits>()->with.empty());
}

TEST(Physics, ABodyOnAnAncestorCounts) {
  Scene scene;
  GameObject& plane = scene.CreateObject("plane");
  plane.AddComponent<Rigidbody2D>();
  GameObject& hull = plane.AddChild("hull");
  hull.AddComponent<BoxCollider2D>();
  auto& hullHits = hull.AddComponent<Hits>();
  Ball(scene, "enemy", {0.3f, 0, 0}, {}, false);
  scene.Tick(0.02);
  EXPECT_EQ(hullHits.with, std::vector<std::string>{"enemy"});
}

TEST(Physics, ShapesUseWorldScale) {
  struct Case {
    Vec3 scale;
    float dx;
    bool hit;
  };
  // Radii 0.5 each; scaling a by 3 makes its radius 1.5.
  for (Case c : {Case{{1, 1, 1}, 0.9f, true}, Case{{1, 1, 1}, 1.1f, false}, Case{{3, 3, 1}, 1.9f, true},
                 Case{{3, 3, 1}, 2.1f, false}}) {
    Scene scene;
    GameObject& a = Ball(scene, "a", {0, 0, 0}, {});
    a.transform().localScale = c.scale;
    GameObject& b = Ball(scene, "b", {c.dx, 0, 0}, {});
    scene.Tick(0.02);
    EXPECT_EQ(!b.GetComponent<Hits>()->with.empty(), c.hit) << "dx " << c.dx << " scale " << c.scale.x;
  }
}

TEST(Physics, ThreeDimensionalBoxAndSphere) {
  Scene scene;
  GameObject& cube = scene.CreateObject("cube");
  cube.AddComponent<Rigidbody>();
  cube.AddComponent<BoxCollider>(Vec3{1, 1, 1});
  auto& hits = cube.AddComponent<Hits>();
  GameObject& far = scene.CreateObject("far");
  far.transform().localPosition = {0, 0, 3};  // overlaps in x and y, not in z
  far.AddComponent<SphereCollider>(0.5f);
  GameObject& near = scene.CreateObject("near");
  near.transform().localPosition = {0.8f, 0.8f, 0};
  near.AddComponent<SphereCollider>(0.5f);
  GameObject& flat = scene.CreateObject("flat2d");  // 2D colliders never meet 3D ones
  flat.AddComponent<CircleCollider2D>(5.f);
  scene.Tick(0.02);
  EXPECT_EQ(hits.with, std::vector<std::string>{"near"});
}

TEST(Physics, DestroyedColliderLeavesNoStaleContact) {
  Scene scene;
  GameObject& a = Ball(scene, "a", {0, 0, 0}, {});
  GameObject& b = Ball(scene, "b", {0.2f, 0, 0}, {});
  scene.Tick(0.02);
  ASSERT_EQ(a.GetComponent<Hits>()->with.size(), 1u);
  b.Destroy();
  scene.Tick(0.02);
  EXPECT_EQ(scene.physics().ContactCount(), 0u);
  Ball(scene, "c", {0.2f, 0, 0}, {});
  scene.Tick(0.02);
  EXPECT_EQ(a.GetComponent<Hits>()->with.size(), 2u);
}
