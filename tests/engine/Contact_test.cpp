// The contact model: enter/stay/exit with normals and depths, and destruction inside callbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

struct Record {
  char phase;  // 'E', 'S', 'X'
  std::string other;
  Vec3 normal;
  float depth;
};

struct Recorder : Component {
  std::vector<Record> log;
  int triggerEnters = 0;
  void OnTriggerEnter(Collider&) override { ++triggerEnters; }
  void OnContactEnter(const Contact& c) override { Add('E', c); }
  void OnContactStay(const Contact& c) override { Add('S', c); }
  void OnContactExit(const Contact& c) override { Add('X', c); }
  void Add(char p, const Contact& c) { log.push_back({p, c.other->gameObject().name, c.normal, c.depth}); }
  std::string Phases() const {
    std::string s;
    for (auto& r : log) s += r.phase;
    return s;
  }
};

class Contacts : public ::testing::Test {
 protected:
  // A 2x2 box at the origin, without a body; the other side carries one.
  GameObject& Wall() { return Wall(scene); }
  static GameObject& Wall(Scene& scene) {
    GameObject& o = scene.CreateObject("wall");
    o.AddComponent<BoxCollider2D>(Vec2{2, 2});
    o.AddComponent<Recorder>();
    return o;
  }
  GameObject& Mover(const std::string& name, Vec3 at, bool circle, float size) {
    return Mover(scene, name, at, circle, size);
  }
  static GameObject& Mover(Scene& scene, const std::string& name, Vec3 at, bool circle, float size) {
    GameObject& o = scene.CreateObject(name);
    o.transform().localPosition = at;
    o.AddComponent<Rigidbody2D>();
    if (circle) o.AddComponent<CircleCollider2D>(size);
    else o.AddComponent<BoxCollider2D>(Vec2{size, size});
    o.AddComponent<Recorder>();
    return o;
  }
  Scene scene;
};

void ExpectVec(Vec3 got, Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

}  // namespace

TEST_F(Contacts, NormalsAndDepthsForBoxCircleAndBoxBoxAtSidesAndCorners) {
  const float r = std::sqrt(0.08f);  // distance to the corner (1, 1) from (1.2, 1.2)
  const float k = std::sqrt(0.5f);
  struct Case {
    const char* name;
    bool circle;
    float size;  // radius or side
    Vec3 at;
    Vec3 normal;  // on the mover: from the wall towards it
    float depth;
  } cases[] = {
      {"circle at the right side", true, 0.5f, {1.3f, 0}, {1, 0}, 0.2f},
      {"circle at the bottom side", true, 0.5f, {0, -1.4f}, {0, -1}, 0.1f},
      {"circle at the top right corner", true, 0.5f, {1.2f, 1.2f}, {k, k}, 0.5f - r},
      {"circle centre inside, near the right face", true, 0.5f, {0.8f, 0}, {1, 0}, 0.7f},
      {"box at the right side", false, 1, {1.4f, 0}, {1, 0}, 0.1f},
      {"box at the left side", false, 1, {-1.3f, 0.2f}, {-1, 0}, 0.2f},
      {"box at a corner, shallower in x", false, 1, {1.4f, 1.3f}, {1, 0}, 0.1f},
      {"box at a corner, shallower in y", false, 1, {1.3f, 1.45f}, {0, 1}, 0.05f},
  };
  for (const Case& c : cases) {
    Scene fresh;
    GameObject& wall = Wall(fresh);
    GameObject& mover = Mover(fresh, "mover", c.at, c.circle, c.size);
    fresh.Tick(0.02);
    auto& m = mover.GetComponent<Recorder>()->log;
    auto& w = wall.GetComponent<Recorder>()->log;
    ASSERT_EQ(m.size(), 1u) << c.name;
    ASSERT_EQ(w.size(), 1u) << c.name;
    EXPECT_EQ(m[0].phase, 'E') << c.name;
    EXPECT_EQ(m[0].other, "wall") << c.name;
    EXPECT_EQ(w[0].other, "mover") << c.name;
    ExpectVec(m[0].normal, c.normal, c.name);
    ExpectVec(w[0].normal, c.normal * -1, c.name);
    EXPECT_NEAR(m[0].depth, c.depth, 1e-4) << c.name;
    EXPECT_NEAR(w[0].depth, c.depth, 1e-4) << c.name;
  }
}

TEST_F(Contacts, EnterStayExitAsABodyPassesThrough) {
  Wall();
  GameObject& mover = Mover("ball", {-3, 0, 0}, true, 0.5f);
  mover.GetComponent<Rigidbody2D>()->velocity = {10, 0};  // 0.2 per step
  auto& rec = *mover.GetComponent<Recorder>();
  for (int i = 0; i < 40; ++i) scene.Tick(0.02);
  // Touching from x = -1.5 to 1.5: steps at -1.4 ... 1.4 overlap (15 steps), then one exit.
  const std::string phases = rec.Phases();
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.front(), 'E');
  EXPECT_EQ(phases.back(), 'X');
  EXPECT_EQ(std::count(phases.begin(), phases.end(), 'E'), 1);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), 'X'), 1);
  EXPECT_EQ(phases.size(), 16u);
  EXPECT_EQ(rec.triggerEnters, 1) << "OnTriggerEnter still comes once per new trigger pair";
  EXPECT_EQ(scene.physics().ContactCount(), 0u);
}

TEST_F(Contacts, DisablingAColliderEndsItsContacts) {
  GameObject& wall = Wall();
  GameObject& mover = Mover("ball", {1.3f, 0, 0}, true, 0.5f);
  scene.Tick(0.02);
  wall.GetComponent<BoxCollider2D>()->enabled = false;
  scene.Tick(0.02);
  EXPECT_EQ(mover.GetComponent<Recorder>()->Phases(), "EX");
}

TEST_F(Contacts, ThePartnerOfADestroyedColliderHearsTheExit) {
  GameObject& wall = Wall();
  GameObject& mover = Mover("ball", {1.3f, 0, 0}, true, 0.5f);
  scene.Tick(0.02);
  mover.Destroy();
  scene.Tick(0.02);
  scene.Tick(0.02);
  EXPECT_EQ(wall.GetComponent<Recorder>()->Phases(), "EX");
  EXPECT_EQ(scene.physics().ContactCount(), 0u);
}

namespace {
struct Bullet : Component {};
struct Enemy : Component {
  int* hits;
  void OnTriggerEnter(Collider& other) override {
    if (!other.gameObject().GetComponent<Bullet>()) return;
    ++*hits;
    other.gameObject().Destroy();
  }
};
struct DestroysBoth : Component {
  int* calls;
  void OnContactEnter(const Contact& c) override {
    ++*calls;
    gameObject().Destroy();
    c.other->gameObject().Destroy();
  }
};
}  // namespace

TEST_F(Contacts, ABulletDestroyedByItsFirstHitDoesNotReachASecondEnemyInTheSameStep) {
  int hits = 0;
  GameObject& bullet = scene.CreateObject("bullet");
  bullet.AddComponent<Rigidbody2D>();
  bullet.AddComponent<CircleCollider2D>(0.5f);
  bullet.AddComponent<Bullet>();
  for (float x : {-0.3f, 0.3f}) {
    GameObject& e = scene.CreateObject("enemy");
    e.transform().localPosition = {x, 0, 0};
    e.AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    e.AddComponent<Enemy>().hits = &hits;
  }
  scene.Tick(0.02);
  EXPECT_EQ(hits, 1);
  scene.Tick(0.02);
  EXPECT_EQ(hits, 1);
}

TEST_F(Contacts, AContactCallbackDestroyingBothPartnersIsSafe) {
  GameObject& a = scene.CreateObject("a");
  a.AddComponent<Rigidbody2D>();
  a.AddComponent<CircleCollider2D>(0.5f);
  int calls = 0;
  a.AddComponent<DestroysBoth>().calls = &calls;
  GameObject& b = scene.CreateObject("b");
  b.AddComponent<CircleCollider2D>(0.5f);
  b.AddComponent<DestroysBoth>().calls = &calls;
  GameObject& c = Mover("c", {0.2f, 0, 0}, true, 0.5f);  // a third object touching both
  scene.Tick(0.02);
  EXPECT_EQ(calls, 1) << "the partner is dying: it hears nothing more";
  scene.Tick(0.02);
  scene.Tick(0.02);
  EXPECT_EQ(scene.ObjectCount(), 1u);
  EXPECT_EQ(scene.physics().ContactCount(), 0u);
  const std::string phases = c.GetComponent<Recorder>()->Phases();
  EXPECT_EQ(std::count(phases.begin(), phases.end(), 'X'), std::count(phases.begin(), phases.end(), 'E'));
}

TEST_F(Contacts, ThreeDimensionalBoxesReportContactsWithNormals) {
  GameObject& floor = scene.CreateObject("floor");
  floor.AddComponent<BoxCollider>(Vec3{10, 1, 10});
  floor.AddComponent<Recorder>();
  GameObject& crate = scene.CreateObject("crate");
  crate.transform().localPosition = {0, 0.9f, 0};
  crate.AddComponent<Rigidbody>();
  crate.AddComponent<BoxCollider>(Vec3{1, 1, 1});
  auto& rec = crate.AddComponent<Recorder>();
  scene.Tick(0.02);
  ASSERT_EQ(rec.Phases(), "E");
  ExpectVec(rec.log[0].normal, {0, 1, 0}, "on the floor");
  EXPECT_NEAR(rec.log[0].depth, 0.1f, 1e-4);
}

TEST_F(Contacts, DynamicBodiesFallAndRestOnSolidBoxesWhileKinematicOnesHold) {
  GameObject& floor = scene.CreateObject("floor");
  floor.AddComponent<BoxCollider>(Vec3{10, 1, 10}).isTrigger = false;  // top at y = 0.5
  GameObject& jumper = scene.CreateObject("jumper");
  jumper.transform().localPosition = {0, 3, 0};
  auto& body = jumper.AddComponent<Rigidbody>();
  body.isKinematic = false;
  jumper.AddComponent<BoxCollider>(Vec3{1, 1, 1}).isTrigger = false;
  GameObject& held = scene.CreateObject("held");
  held.transform().localPosition = {4, 3, 0};
  held.AddComponent<Rigidbody>();  // kinematic by default
  held.AddComponent<BoxCollider>(Vec3{1, 1, 1});
  for (int i = 0; i < 150; ++i) scene.Tick(0.02);
  EXPECT_NEAR(jumper.transform().Position().y, 1.0f, 0.05f) << "resting on the floor's top";
  EXPECT_NEAR(body.velocity.y, 0, 0.25f);
  EXPECT_FLOAT_EQ(held.transform().Position().y, 3);
  body.useGravity = false;
  body.velocity = {1, 0, 0};
  for (int i = 0; i < 50; ++i) scene.Tick(0.02);
  EXPECT_NEAR(jumper.transform().Position().x, 1.0f, 1e-3) << "slides along without gravity";
}

namespace {
struct Spawner : Component {
  int* destroyed;
  void OnDestroy() override {
    ++*destroyed;
    // Grows the dying object's component list while the scene walks it.
    for (int i = 0; i < 8; ++i) gameObject().AddComponent<Recorder>();
  }
};
}  // namespace

TEST(DestroyCallbacks, OnDestroyAddingComponentsToItsDyingObjectIsSafe) {
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  int destroyed = 0;
  o.AddComponent<Spawner>().destroyed = &destroyed;
  o.Destroy();
  scene.Tick(0.02);
  scene.Tick(0.02);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(Contacts, AColliderAtANonFinitePlaceTakesNoPart) {
  Wall();
  const float nan = std::nanf("");
  GameObject& lost = Mover("lost", {nan, 0, 0}, true, 0.5f);
  GameObject& far = Mover("far", {INFINITY, 0, 0}, false, 1);
  for (int i = 0; i < 50; ++i) Mover("m", {static_cast<float>(i % 7) - 3, 0, 0}, true, 0.2f);
  GameObject& near = Mover("near", {0.5f, 0, 0}, true, 0.2f);
  scene.Tick(0.02);
  scene.Tick(0.02);
  EXPECT_EQ(lost.GetComponent<Recorder>()->Phases(), "");
  EXPECT_EQ(far.GetComponent<Recorder>()->Phases(), "");
  EXPECT_EQ(near.GetComponent<Recorder>()->Phases(), "ES") << "the finite colliders keep their contacts";
}
