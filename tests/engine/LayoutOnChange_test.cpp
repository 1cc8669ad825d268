// Layout groups lay out when something they depend on changed, and only then; UI rects follow their parents
// through changes of the tree although who their parent is is looked up once per change.
#include <gtest/gtest.h>

#include <functional>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

struct Column {
  Column() {
    scene.SetScreenSize(1280, 720);
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
    holder = &canvas.AddChild("Holder");
    holder->AddComponent<RectTransform>().SetFixed({0, 0}, {0, 0}, {400, 600});
    GameObject& col = holder->AddChild("Column");
    col.AddComponent<RectTransform>().Stretch();
    group = &col.AddComponent<VerticalLayoutGroup>();
    for (int i = 0; i < 3; ++i) rows[i] = &AddRow(col, "Row" + std::to_string(i), 100);
    Settle();
  }
  GameObject& AddRow(GameObject& col, const std::string& name, float height) {
    GameObject& r = col.AddChild(name);
    r.AddComponent<RectTransform>();
    r.AddComponent<LayoutElement>().preferredHeight = height;
    r.AddComponent<Text>().text = name;
    return r;
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) scene.Tick(1.0 / 60);
  }
  Rect RowRect(int i) const { return rows[i]->GetComponent<RectTransform>()->GetRect(); }
  Scene scene;
  GameObject* holder = nullptr;
  LayoutGroup* group = nullptr;
  GameObject* rows[3] = {};
};

TEST(LayoutOnChange, AStillGroupDoesNotLayOutAgain) {
  Column c;
  const int64_t layouts = c.group->Layouts();
  EXPECT_GE(layouts, 1);
  for (int i = 0; i < 20; ++i) c.scene.Tick(1.0 / 60);
  EXPECT_EQ(c.group->Layouts(), layouts);
  EXPECT_FLOAT_EQ(c.RowRect(1).y, 600 - 200) << "laid out once, still in place";
}

TEST(LayoutOnChange, EachChangeItDependsOnLaysOutInTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(Column&)> change;
    std::function<bool(Column&)> placed;  // the layout's answer to the change
  };
  const Case cases[] = {
      {"a size wish", [](Column& c) { c.rows[0]->GetComponent<LayoutElement>()->preferredHeight = 150; },
       [](Column& c) { return c.RowRect(1).y == 600 - 250; }},
      {"a child hidden", [](Column& c) { c.rows[0]->SetActive(false); },
       [](Column& c) { return c.RowRect(1).y == 600 - 100; }},
      {"a child added first", [](Column& c) {
         GameObject& r = c.AddRow(c.group->gameObject(), "New", 50);
         r.transform().SetParent(&c.group->gameObject().transform());
       },
       [](Column& c) { return c.RowRect(0).y == 600 - 100; }},
      {"a child gone", [](Column& c) { c.rows[0]->Destroy(); }, [](Column& c) { return c.RowRect(1).y == 600 - 100; }},
      {"the group's spacing", [](Column& c) { static_cast<VerticalLayoutGroup*>(c.group)->spacing = 10; },
       [](Column& c) { return c.RowRect(1).y == 600 - 210; }},
      {"the rect above it", [](Column& c) { c.holder->GetComponent<RectTransform>()->sizeDelta.y = 500; },
       [](Column& c) { return c.RowRect(0).y == 500 - 100; }},
      {"a child moved by hand", [](Column& c) { c.rows[1]->GetComponent<RectTransform>()->anchoredPosition.y += 33; },
       [](Column& c) { return c.RowRect(1).y == 600 - 200; }},
      {"a text", [](Column& c) { c.rows[2]->GetComponent<Text>()->text = "longer"; },
       [](Column& c) { return c.RowRect(2).y == 600 - 300; }},
  };
  for (const Case& k : cases) {
    Column c;
    const int64_t before = c.group->Layouts();
    k.change(c);
    EXPECT_EQ(c.group->Layouts(), before) << k.what << ": not before the next frame";
    c.scene.Tick(1.0 / 60);
    EXPECT_EQ(c.group->Layouts(), before + 1) << k.what;
    EXPECT_TRUE(k.placed(c)) << k.what;
    c.scene.Tick(1.0 / 60);
    c.scene.Tick(1.0 / 60);
    EXPECT_EQ(c.group->Layouts(), before + 1) << k.what << ": and then not again";
  }
}

TEST(LayoutOnChange, ANestedGroupLaysOutItselfOnceTheOuterOneIsDisabled) {
  Column c;
  GameObject& inner = c.rows[0]->AddChild("Inner");
  inner.AddComponent<RectTransform>().Stretch();
  auto& innerGroup = inner.AddComponent<HorizontalLayoutGroup>();
  c.Settle();
  EXPECT_EQ(innerGroup.Layouts(), 0) << "laid out by the outermost group";
  c.group->enabled = false;
  c.scene.Tick(1.0 / 60);
  EXPECT_EQ(innerGroup.Layouts(), 1);
}

TEST(RectLinks, ARectFollowsItsParentAcrossChangesOfTheTree) {
  Scene scene;
  scene.SetScreenSize(1280, 720);
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>().Stretch();
  canvas.AddComponent<Canvas>();
  GameObject& a = canvas.AddChild("A");
  a.AddComponent<RectTransform>().SetFixed({0, 0}, {100, 100}, {200, 200});
  GameObject& b = canvas.AddChild("B");
  b.AddComponent<RectTransform>().SetFixed({0, 0}, {600, 300}, {300, 300});
  GameObject& child = a.AddChild("Child");
  auto& rt = child.AddComponent<RectTransform>();
  rt.Stretch();
  EXPECT_FLOAT_EQ(rt.GetRect().x, 100);
  a.GetComponent<RectTransform>()->anchoredPosition.x = 150;
  EXPECT_FLOAT_EQ(rt.GetRect().x, 150) << "the parent moved";
  child.SetParent(&b, false);
  EXPECT_FLOAT_EQ(rt.GetRect().x, 600) << "a new parent";
  EXPECT_FLOAT_EQ(rt.GetRect().width, 300);
  scene.SetScreenSize(640, 360);
  canvas.GetComponent<RectTransform>()->Stretch();
  child.SetParent(nullptr, false);
  EXPECT_FLOAT_EQ(rt.GetRect().width, 640) << "no parent rect: the screen";
  child.AddComponent<Canvas>().referenceResolution = {1280, 720};
  EXPECT_FLOAT_EQ(rt.GetRect().width, 1280) << "a canvas of its own";
}

}  // namespace
