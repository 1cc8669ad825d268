#include <gtest/gtest.h>

#include <set>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEventSystem.h"

using namespace engine;

namespace {

// A list 200 units high at the bottom-left of a 1280x720 canvas, no padding or spacing unless a test sets them.
struct ListFixture : ::testing::Test {
  ListFixture() {
    scene.SetScreenSize(1280, 720);
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
    listObj.AddComponent<RectTransform>().SetFixed({0, 0}, {0, 0}, {300, 200});
    listObj.AddComponent<Image>();
    list.padding = list.spacing = 0;
  }
  void Wheel(float steps) {
    scene.InjectPointer({PointerEvent::Type::Scroll, 100, 620, 0, steps});
    scene.Tick(0.01);
  }
  std::set<int> BuiltIndices() const {
    std::set<int> out;
    for (int i = 0; i < list.ItemCount(); ++i)
      if (list.RowOf(i)) out.insert(i);
    return out;
  }
  Scene scene;
  GameObject& canvas = scene.CreateObject("Canvas");
  GameObject& listObj = canvas.AddChild("List");
  ScrollList& list = listObj.AddComponent<ScrollList>();
};

// Heights 30, 60, 90, 30, 60, 90, ...
float HeightOf(int i) { return 30.f * (1 + i % 3); }

}  // namespace

TEST_F(ListFixture, BuildsOnlyTheRowsInViewEachAtItsOwnHeight) {
  std::vector<int> builds;
  list.SetItems(1000, HeightOf, [&](int i, GameObject& row) {
    builds.push_back(i);
    row.AddComponent<Image>();
    row.AddComponent<Button>();
  });
  scene.Tick(0.01);
  // 30 + 60 + 90 = 180, then the next 30 reaches 210 > 200.
  EXPECT_EQ(BuiltIndices(), (std::set<int>{0, 1, 2, 3}));
  EXPECT_FLOAT_EQ(list.ContentHeight(), 333 * 180 + 30);
  EXPECT_FLOAT_EQ(list.RowOf(1)->GetComponent<RectTransform>()->GetRect().height, 60);
  EXPECT_FLOAT_EQ(list.RowOf(1)->GetComponent<RectTransform>()->GetRect().y, 200 - 90);
  list.ScrollBy(190);  // [190, 390): the rest of item 3, then 4 (60), 5 (90) and 6 (30), which ends at 390
  scene.Tick(0.01);
  EXPECT_EQ(BuiltIndices(), (std::set<int>{3, 4, 5, 6}));
  EXPECT_EQ(list.BuiltRowCount(), 4);
  EXPECT_EQ(scene.ObjectCount(), 3u + 4u) << "rows out of view are destroyed, not kept";
  list.ScrollBy(1e9f);
  scene.Tick(0.01);
  EXPECT_TRUE(BuiltIndices().count(999));
  EXPECT_LE(list.BuiltRowCount(), 5);
  EXPECT_LT(builds.size(), 20u);
}

TEST_F(ListFixture, WheelStepFollowsTheRowUnderTheTopEdge) {
  list.spacing = 4;
  list.SetItems(30, HeightOf, nullptr);
  scene.Tick(0.01);
  EXPECT_FLOAT_EQ(list.WheelStep(), 34);
  Wheel(1);
  EXPECT_FLOAT_EQ(list.scrollOffset, 34) << "one notch is one row";
  Wheel(1);
  EXPECT_FLOAT_EQ(list.scrollOffset, 34 + 64);
  Wheel(-1);
  EXPECT_FLOAT_EQ(list.scrollOffset, 34) << "back up by the row above";
  // Child rows with their own heights step the same way.
  ScrollList& children = canvas.AddChild("Plain").AddComponent<ScrollList>();
  children.gameObject().AddComponent<RectTransform>().SetFixed({0, 0}, {400, 0}, {300, 100});
  children.padding = children.spacing = 0;
  for (float h : {50.f, 20.f})
    children.Content().AddChild("row").AddComponent<RectTransform>().sizeDelta = {0, h};
  children.Layout();
  EXPECT_FLOAT_EQ(children.WheelStep(), 50);
  children.scrollOffset = 55;
  EXPECT_FLOAT_EQ(children.WheelStep(), 20);
}

TEST_F(ListFixture, ADestroyedContentIsNeverReadAgain) {
  for (int i = 0; i < 6; ++i)
    list.Content().AddChild("item").AddComponent<RectTransform>().sizeDelta = {0, 50};
  scene.Tick(0.01);
  EXPECT_FLOAT_EQ(list.ContentHeight(), 300);
  list.Content().Destroy();
  // Same frame: the list must not lay out the dying rows, nor later the freed ones.
  list.Layout();
  Wheel(1);
  scene.Tick(0.01);
  EXPECT_FLOAT_EQ(list.ContentHeight(), 0);
  EXPECT_FLOAT_EQ(list.scrollOffset, 0);
  list.ScrollIntoView(listObj);
  // A content object set from outside and destroyed the same.
  GameObject& other = listObj.AddChild("Rows");
  other.AddComponent<RectTransform>().Stretch();
  other.AddChild("r").AddComponent<RectTransform>().sizeDelta = {0, 70};
  list.SetContent(&other);
  list.Layout();
  EXPECT_FLOAT_EQ(list.ContentHeight(), 70);
  other.Destroy();
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_FLOAT_EQ(list.ContentHeight(), 0);
  GameObject& fresh = list.Content();
  EXPECT_EQ(fresh.name, "Content") << "a fresh content on request";
  EXPECT_FALSE(fresh.IsDestroying());
}

TEST_F(ListFixture, ItemSourcedRowsSurviveTheirContentAndRowsBeingDestroyed) {
  int builds = 0;
  list.SetItems(10, [](int) { return 50.f; }, [&](int, GameObject&) { ++builds; });
  scene.Tick(0.01);
  EXPECT_EQ(builds, 4);
  list.RowOf(0)->Destroy();  // someone else takes a row
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_NE(list.RowOf(0), nullptr) << "built again while in view";
  list.Content().Destroy();
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(list.BuiltRowCount(), 4) << "a new content with the rows in view";
  // A builder that shrinks the items while the list builds does not run past them.
  list.SetItems(10, [](int) { return 20.f; }, [&](int i, GameObject&) {
    if (i == 1) list.SetItemCount(2);
  });
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(BuiltIndices(), (std::set<int>{0, 1}));
  // And one that destroys the whole list.
  list.SetItems(10, [](int) { return 20.f; }, [&](int, GameObject&) { listObj.Destroy(); });
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(scene.FindObject("List"), nullptr);
}

TEST_F(ListFixture, TabScrollsAFocusedRowIntoView) {
  for (int i = 0; i < 8; ++i) {
    GameObject& row = list.Content().AddChild("row" + std::to_string(i));
    row.AddComponent<RectTransform>().sizeDelta = {0, 60};
    row.AddComponent<Image>();
    row.AddComponent<Button>();
  }
  scene.Tick(0.01);
  for (int i = 0; i < 5; ++i) scene.ui().MoveFocus(false);
  EXPECT_EQ(scene.ui().KeyboardFocus()->gameObject().name, "row4");
  EXPECT_FLOAT_EQ(list.scrollOffset, 5 * 60 - 200) << "the row's bottom at the list's bottom";
  scene.ui().MoveFocus(true);
  scene.ui().MoveFocus(true);
  scene.ui().MoveFocus(true);
  EXPECT_FLOAT_EQ(list.scrollOffset, 60) << "row1's top at the list's top";
}
