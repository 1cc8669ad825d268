#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using namespace engine;

namespace scene_test {

// Appends "<name>:<hook>" to a shared journal for every lifecycle call.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>& j, std::string n) : journal(j), name(std::move(n)) {}
  void Awake() override { journal.push_back(name + ":Awake"); }
  void Start() override { journal.push_back(name + ":Start"); }
  void Update() override { journal.push_back(name + ":Update"); }
  void FixedUpdate() override { journal.push_back(name + ":Fixed"); }
  void OnDestroy() override { journal.push_back(name + ":Destroy"); }
  std::vector<std::string>& journal;
  std::string name;
};

struct SceneFixture : ::testing::Test {
  SceneFixture() { log.Capture(); }
  Log log;
  std::vector<std::string> journal;  // outlives the scene, whose teardown still reports OnDestroy
  Scene scene{SceneServices{&log}};
};

int Count(const std::vector<std::string>& j, const std::string& s) {
  return static_cast<int>(std::count(j.begin(), j.end(), s));
}


TEST_F(SceneFixture, StartRunsBeforeFirstUpdateAndFixedStepsBeforeUpdate) {
  scene.CreateObject("a").AddComponent<Recorder>(journal, "a");
  scene.Tick(0.02);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Awake", "a:Start", "a:Fixed", "a:Update"}));
}

TEST_F(SceneFixture, AwakeDuringTemplateBuildWaitsForTheWholeTree) {
  int childSeenInAwake = -1;
  struct Probe : Component {
    int* seen;
    explicit Probe(int* s) : seen(s) {}
    void Awake() override { *seen = gameObject().Find("child") != nullptr; }
  };
  scene.templates().Register("t", [&](GameObject& root) {
    root.AddComponent<Probe>(&childSeenInAwake);
    root.AddChild("child");
  });
  ASSERT_NE(scene.Instantiate("t"), nullptr);
  EXPECT_EQ(childSeenInAwake, 1);
}

TEST_F(SceneFixture, ObjectCreatedDuringUpdateStartsOnTheNextFrame) {
  struct Spawner : Component {
    std::vector<std::string>* j;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      scene().CreateObject("late").AddComponent<Recorder>(*j, "late");
    }
  };
  scene.CreateObject("s").AddComponent<Spawner>().j = &journal;
  scene.Tick(0.01);
  EXPECT_EQ(journal, (std::vector<std::string>{"late:Awake"}));
  scene.Tick(0.01);
  EXPECT_EQ(Count(journal, "late:Start"), 1);
  EXPECT_EQ(Count(journal, "late:Update"), 1);
}

TEST_F(SceneFixture, DestroyIsDeferredToFrameEndAndTakesTheSubtree) {
  GameObject& parent = scene.CreateObject("parent");
  parent.AddComponent<Recorder>(journal, "p");
  GameObject& child = parent.AddChild("child");
  child.AddComponent<Recorder>(journal, "c");
  WeakRef<GameObject> childRef(&child);
  struct Killer : Component {
    GameObject* target;
    bool stillThere = false;
    void Update() override {
      if (!target) return;
      target->Destroy();
      stillThere = target->Find("child") != nullptr;  // same frame: still in the tree
      target = nullptr;
    }
  };
  scene.Tick(0.01);
  journal.clear();
  auto& killer = scene.CreateObject("k").AddComponent<Killer>();
  killer.target = &parent;
  scene.Tick(0.01);  // killer starts, destroys during Update
  EXPECT_TRUE(killer.stillThere);
  EXPECT_EQ(Count(journal, "p:Destroy"), 1);
  EXPECT_EQ(Count(journal, "c:Destroy"), 1);
  EXPECT_TRUE(childRef.Expired());
  EXPECT_EQ(scene.FindRoot("parent"), nullptr);
  journal.clear();
  scene.Tick(0.02);
  EXPECT_TRUE(journal.empty()) << "no callbacks after destroy";
}

TEST_F(SceneFixture, DestroyTwiceIsHarmless) {
  GameObject& o = scene.CreateObject("o");
  o.AddComponent<Recorder>(journal, "o");
  o.Destroy();
  o.Destroy();
  scene.Tick(0.01);
  EXPECT_EQ(Count(journal, "o:Destroy"), 1);
  scene.Destroy(nullptr);
  EXPECT_TRUE(log.Contains("Destroy: null object"));
}

TEST_F(SceneFixture, ChildAddedToADyingParentGoesWithIt) {
  struct AddOnDestroy : Component {
    void OnDestroy() override { gameObject().AddChild("orphan"); }
  };
  GameObject& o = scene.CreateObject("o");
  o.AddComponent<AddOnDestroy>();
  o.Destroy();
  scene.Tick(0.01);
  EXPECT_EQ(scene.ObjectCount(), 0u);
  EXPECT_TRUE(scene.Roots().empty());
}

struct FixedStepCase {
  const char* name;
  std::vector<double> frames;
  int64_t expectedSteps;
};

void PrintTo(const FixedStepCase& c, std::ostream* os) { *os << c.name; }

class FixedStepTest : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedStepTest, StepsFollowAccumulatedTimeAndCatchUpIsCapped) {
  Scene scene;
  for (double dt : GetParam().frames) scene.Tick(dt);
  EXPECT_EQ(scene.time().fixedStepCount, GetParam().expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedStepTest,
    ::testing::Values(FixedStepCase{"OnePerFrame", {0.02}, 1},
                      FixedStepCase{"EveryOtherFrameAt100fps", {0.01, 0.01, 0.01, 0.01}, 2},
                      FixedStepCase{"TwoInOneFrame", {0.04}, 2},
                      FixedStepCase{"RemainderCarriesOver", {0.05, 0.01}, 3},
                      FixedStepCase{"StallIsCapped", {1.0}, 12},
                      FixedStepCase{"CappedTimeIsDroppedNotOwed", {1.0, 0.02}, 13},
                      FixedStepCase{"ZeroFrames", {0.0, 0.0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneTime, FixedDeltaIsSettableAndSeenInsideSteps) {
  Scene scene;
  scene.SetFixedDeltaTime(0.01f);
  float seen = 0;
  struct Probe : Component {
    float* seen;
    void FixedUpdate() override { *seen = time().deltaTime; }
  };
  scene.CreateObject("p").AddComponent<Probe>().seen = &seen;
  scene.Tick(0.03);
  EXPECT_EQ(scene.time().fixedStepCount, 3);
  EXPECT_FLOAT_EQ(seen, 0.01f);
  EXPECT_FLOAT_EQ(scene.time().deltaTime, 0.03f);
  scene.SetFixedDeltaTime(0);  // refused, kept
  EXPECT_FLOAT_EQ(scene.time().fixedDeltaTime, 0.01f);
}

TEST(SceneTime, InvalidFrameTimeCountsAsZero) {
  Log log;
  log.Capture();
  Scene scene{SceneServices{&log}};
  scene.Tick(-1);
  scene.Tick(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(scene.time().time, 0);
  EXPECT_TRUE(log.Contains("invalid frame time"));
}

TEST_F(SceneFixture, InactiveObjectsGetNoCallbacks) {
  GameObject& parent = scene.CreateObject("parent");
  parent.AddChild("child").AddComponent<Recorder>(journal, "c");
  parent.SetActive(false);
  scene.Tick(0.02);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:Awake"}));
  parent.SetActive(true);
  scene.Tick(0.02);
  EXPECT_EQ(Count(journal, "c:Start"), 1);
  EXPECT_EQ(Count(journal, "c:Update"), 1);
}

TEST_F(SceneFixture, UnknownTemplateIsAnEmptyTemplateAndNoObject) {
  EXPECT_EQ(scene.Instantiate("nope"), nullptr);
  EXPECT_TRUE(log.Contains("unknown template 'nope'"));
  EXPECT_EQ(scene.Instantiate(Template{}), nullptr);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneFixture, FindByNameAndPath) {
  GameObject& root = scene.CreateObject("root");
  GameObject& a = root.AddChild("a");
  GameObject& b = a.AddChild("b");
  EXPECT_EQ(root.Find("a"), &a);
  EXPECT_EQ(root.Find("a/b"), &b);
  EXPECT_EQ(root.Find("b"), nullptr);  // direct children only
  EXPECT_EQ(root.FindDeep("b"), &b);
  EXPECT_EQ(scene.FindObject("b"), &b);
}

TEST_F(SceneFixture, ReparentingUnderOwnDescendantIsRefused) {
  GameObject& root = scene.CreateObject("root");
  GameObject& child = root.AddChild("child");
  root.SetParent(&child);
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_TRUE(log.Contains("is inside"));
}

}  // namespace scene_test
