#include "app/framework/Prefab_Manage.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

struct PrefabFixture : ::testing::Test {
  PrefabFixture() {
    log.Capture();
    scene.SetScreenSize(1280, 720);
    auto& reg = scene.templates();
    reg.Register("Piece", [](GameObject& root) { root.transform().localPosition = {2, 3, 0.5f}; });
    reg.Register("Panel", [](GameObject& root) {
      auto& rt = root.AddComponent<RectTransform>();
      rt.sizeDelta = {300, 200};
      rt.anchoredPosition = {40, 40};
      root.transform().localScale = {0.5f, 0.5f, 0.5f};
    });
    reg.Register("Screen", [](GameObject& root) { root.AddComponent<RectTransform>().Stretch(); });
  }
  GameObject& UiParent(Rect r) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
    GameObject& p = canvas.AddChild("parent");
    auto& rt = p.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    return p;
  }
  Log log;
  Scene scene{SceneServices{&log}};
};

}  // namespace

TEST_F(PrefabFixture, AddObjectKeepsTheTemplatesWorldPositionUnderAMovedOwner) {
  GameObject& owner = scene.CreateObject("owner");
  owner.transform().localPosition = {10, 10, 0};
  owner.transform().localScale = {2, 2, 2};
  GameObject* piece = Prefab_Manage::AddObject(&owner, scene.templates().Get("Piece"));
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->Parent(), &owner);
  const Vec3 p = piece->transform().Position();
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 3, 1e-5);
  EXPECT_NEAR(p.z, 0.5f, 1e-5);
}

TEST_F(PrefabFixture, AddParaentObjectMakesASibling) {
  GameObject& top = scene.CreateObject("top");
  GameObject& owner = top.AddChild("owner");
  GameObject* o = Prefab_Manage::AddParaentObject(&owner, scene.templates().Get("Piece"));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Parent(), &top);
  EXPECT_EQ(top.transform().Children().back(), &o->transform());
}

TEST_F(PrefabFixture, AddUIKeepsTheTemplateSizeCentredOnTheParentOrigin) {
  GameObject& parent = UiParent({100, 100, 800, 400});
  GameObject* panel = Prefab_Manage::AddUI(&parent, scene.templates().Get("Panel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->transform().localScale, (Vec3{1, 1, 1}));
  const Rect r = panel->GetComponent<RectTransform>()->GetRect();
  EXPECT_FLOAT_EQ(r.width, 300);
  EXPECT_FLOAT_EQ(r.height, 200);
  // The parent's pivot is its lower-left corner here, so the panel's centre sits on it.
  EXPECT_FLOAT_EQ(r.Center().x, 100);
  EXPECT_FLOAT_EQ(r.Center().y, 100);
  EXPECT_EQ(parent.transform().Children().back(), &panel->transform()) << "drawn over the parent's content";
}

TEST_F(PrefabFixture, AddUIAdaptionCoversAParentOfAnySize) {
  for (Rect parentRect : {Rect{0, 0, 1280, 720}, Rect{37, 12, 333, 77}, Rect{500, 300, 1, 1}}) {
    GameObject& parent = UiParent(parentRect);
    GameObject* panel = Prefab_Manage::AddUIAdaption(&parent, scene.templates().Get("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComponent<RectTransform>()->GetRect(), parentRect);
    EXPECT_EQ(panel->transform().localScale, (Vec3{1, 1, 1}));
  }
}

TEST_F(PrefabFixture, SwitchObjectWithoutParentPutsTheNewScreenAtTopLevel) {
  GameObject& old = scene.CreateObject("OldScreen");
  Prefab_Manage::SwitchObject(&old, scene.templates().Get("Screen"));
  scene.Tick(0.01);
  EXPECT_EQ(scene.FindRoot("OldScreen"), nullptr);
  GameObject* now = scene.FindRoot("Screen");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->Parent(), nullptr);
}

TEST_F(PrefabFixture, StatementsAfterASwitchStillRunOnTheOldScreen) {
  struct Seen {
    int updates = 0;
    std::string nameAfterSwitch;
    bool stillInTree = false;
  } seen;
  struct OldScreen : Component {
    Seen* seen;
    void Update() override {
      if (++seen->updates != 2) return;
      Prefab_Manage::SwitchObject(&gameObject(), scene().templates().Get("Screen"));
      seen->nameAfterSwitch = gameObject().name;  // the rest of the callback still runs on the old screen
      seen->stillInTree = gameObject().Parent() != nullptr;
    }
  };
  GameObject& holder = scene.CreateObject("holder");
  GameObject& oldObj = holder.AddChild("old");
  auto& old = oldObj.AddComponent<OldScreen>();
  old.seen = &seen;
  WeakRef<OldScreen> ref(&old);
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(seen.nameAfterSwitch, "old");
  EXPECT_TRUE(seen.stillInTree);
  EXPECT_TRUE(ref.Expired()) << "gone at the end of the frame";
  ASSERT_NE(holder.Find("Screen"), nullptr);
  EXPECT_EQ(holder.transform().ChildCount(), 1);
  scene.Tick(0.01);
  EXPECT_EQ(seen.updates, 2) << "no per-frame code of the old screen in later frames";
}

TEST_F(PrefabFixture, SwitchToAnEmptyTemplateKeepsTheOldScreen) {
  GameObject& old = scene.CreateObject("OldScreen");
  Prefab_Manage::SwitchObject(&old, scene.templates().Get("NoSuchScreen"));
  scene.Tick(0.01);
  EXPECT_NE(scene.FindRoot("OldScreen"), nullptr);
  EXPECT_TRUE(log.Contains("stays"));
  EXPECT_EQ(Prefab_Manage::AddUI(&old, Template{}), nullptr);
}
