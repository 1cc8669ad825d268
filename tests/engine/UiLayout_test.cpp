#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// A canvas with a reference height of 720: at 1280x720 it is 1280 units wide, at 960x720 (4:3) 960.
struct LayoutFixture : ::testing::Test {
  LayoutFixture() {
    scene.SetScreenSize(1280, 720);
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
  }
  static GameObject& Child(GameObject& parent, const std::string& name, float prefW = -1, float prefH = -1,
                           float flexW = -1, float flexH = -1) {
    GameObject& o = parent.AddChild(name);
    o.AddComponent<RectTransform>();
    auto& e = o.AddComponent<LayoutElement>();
    e.preferredWidth = prefW;
    e.preferredHeight = prefH;
    e.flexibleWidth = flexW;
    e.flexibleHeight = flexH;
    return o;
  }
  static Rect RectOf(const GameObject& o) { return o.GetComponent<RectTransform>()->GetRect(); }
  Scene scene;
  GameObject& canvas = scene.CreateObject("Canvas");
};

void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 0.01f);
  EXPECT_NEAR(got.y, want.y, 0.01f);
  EXPECT_NEAR(got.width, want.width, 0.01f);
  EXPECT_NEAR(got.height, want.height, 0.01f);
}

}  // namespace

// A form: a full-screen column of rows, each row a label and a field that takes the rest of the width.
TEST_F(LayoutFixture, FormColumnFollowsTheWindowAtBothAspectRatios) {
  GameObject& form = canvas.AddChild("Form");
  form.AddComponent<RectTransform>().Stretch();
  auto& column = form.AddComponent<VerticalLayoutGroup>();
  column.padding = {40, 40, 30, 30};
  column.spacing = 20;
  column.childForceExpandWidth = true;
  std::vector<GameObject*> labels, fields;
  for (int i = 0; i < 3; ++i) {
    GameObject& row = Child(form, "Row" + std::to_string(i), -1, 80);
    auto& line = row.AddComponent<HorizontalLayoutGroup>();
    line.spacing = 10;
    labels.push_back(&Child(row, "Label", 200, -1));
    fields.push_back(&Child(row, "Field", 100, -1, 1));
    line.childForceExpandHeight = true;
  }
  struct Case {
    int w, h;
    float canvasWidth;
  };
  for (const Case& c : {Case{1280, 720, 1280}, Case{960, 720, 960}, Case{1024, 768, 960}}) {
    SCOPED_TRACE(c.w);
    scene.SetScreenSize(c.w, c.h);
    scene.Tick(0.01);
    for (int i = 0; i < 3; ++i) {
      const float top = 720 - 30 - i * (80 + 20);
      ExpectRect(RectOf(*form.Find("Row" + std::to_string(i))), {40, top - 80, c.canvasWidth - 80, 80});
      ExpectRect(RectOf(*labels[i]), {40, top - 80, 200, 80});
      ExpectRect(RectOf(*fields[i]), {250, top - 80, c.canvasWidth - 80 - 210, 80});
    }
  }
}

TEST_F(LayoutFixture, ShortOfRoomChildrenShrinkBetweenMinAndPreferred) {
  GameObject& bar = canvas.AddChild("Bar");
  bar.AddComponent<RectTransform>().SetFixed({0, 0}, {0, 0}, {300, 50});
  auto& row = bar.AddComponent<HorizontalLayoutGroup>();
  GameObject& a = Child(bar, "a", 200);
  GameObject& b = Child(bar, "b", 200);
  a.GetComponent<LayoutElement>()->minWidth = 100;
  b.GetComponent<LayoutElement>()->minWidth = 100;
  row.LayoutNow();
  EXPECT_FLOAT_EQ(RectOf(a).width, 150);
  EXPECT_FLOAT_EQ(RectOf(b).width, 150);
  EXPECT_FLOAT_EQ(RectOf(b).x, 150);
  bar.GetComponent<RectTransform>()->sizeDelta.x = 100;  // below the minimums: they overflow, never go under
  row.LayoutNow();
  EXPECT_FLOAT_EQ(RectOf(a).width, 100);
  EXPECT_FLOAT_EQ(RectOf(b).x, 100);
}

TEST_F(LayoutFixture, UncontrolledChildrenKeepTheirSizeAndAlignInTheirSlot) {
  // The bar row of a chart: bars keep their heights and stand on the bottom edge, side by side.
  GameObject& rowObj = canvas.AddChild("Ladder");
  rowObj.AddComponent<RectTransform>().SetFixed({0, 0}, {100, 50}, {400, 450});
  auto& row = rowObj.AddComponent<HorizontalLayoutGroup>();
  row.childControlHeight = false;
  row.childForceExpandWidth = true;
  row.childAlignment = ChildAlignment::LowerCenter;
  row.spacing = 20;
  const float heights[] = {375, 0, 150, 450};
  std::vector<GameObject*> bars;
  for (float h : heights) {
    GameObject& bar = rowObj.AddChild("Bar");
    bar.AddComponent<RectTransform>().sizeDelta = {30, h};
    bars.push_back(&bar);
  }
  row.LayoutNow();
  for (size_t i = 0; i < bars.size(); ++i) {
    const Rect r = RectOf(*bars[i]);
    EXPECT_FLOAT_EQ(r.y, 50) << i << ": stands on the bottom";
    EXPECT_FLOAT_EQ(r.height, heights[i]);
    EXPECT_FLOAT_EQ(r.width, 85) << "slots share the width less the spacing";
    EXPECT_FLOAT_EQ(r.x, 100 + i * 105.f);
  }
}

TEST_F(LayoutFixture, GridFitsItsColumnsToTheWidth) {
  GameObject& g = canvas.AddChild("Grid");
  g.AddComponent<RectTransform>().Stretch();
  auto& grid = g.AddComponent<GridLayoutGroup>();
  grid.padding = Padding::All(20);
  grid.spacing = {10, 10};
  grid.cellSize = {200, 100};
  std::vector<GameObject*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(&Child(g, "Cell"));
  struct Case {
    int w, h, columns;
  };
  for (const Case& c : {Case{1280, 720, 5}, Case{960, 720, 4}}) {
    SCOPED_TRACE(c.w);
    scene.SetScreenSize(c.w, c.h);
    scene.Tick(0.01);
    int columns = 0, rows = 0;
    grid.GridShape(7, c.w - 40.f, columns, rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, 2);
    ExpectRect(RectOf(*cells[0]), {20, 720 - 20 - 100, 200, 100});
    {
      SCOPED_TRACE("second row starts left");
      ExpectRect(RectOf(*cells[c.columns]), {20, 720 - 20 - 210, 200, 100});
    }
    ExpectRect(RectOf(*cells[1]), {230, 600, 200, 100});
  }
  grid.constraint = GridLayoutGroup::Constraint::FixedRowCount;
  grid.constraintCount = 2;
  int columns = 0, rows = 0;
  grid.GridShape(7, 100, columns, rows);
  EXPECT_EQ(columns, 4) << "two rows whatever the width";
  EXPECT_EQ(rows, 2);
  grid.GridShape(0, 100, columns, rows);
  EXPECT_EQ(columns + rows, 0);
  grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid.constraintCount = 3;
  grid.fitWidth = grid.fitHeight = true;
  scene.SetScreenSize(1280, 720);
  scene.Tick(0.01);
  const float w = (1280 - 40 - 20) / 3.f, h = (720 - 40 - 20) / 3.f;
  ExpectRect(RectOf(*cells[4]), {20 + w + 10, 720 - 20 - 2 * h - 10, w, h});
  {
    SCOPED_TRACE("three rows fill the height");
    ExpectRect(RectOf(*cells[6]), {20, 20, w, h});
  }
}

TEST_F(LayoutFixture, InactiveAndIgnoredChildrenTakeNoRoomAndNestedGroupsMeasure) {
  GameObject& col = canvas.AddChild("Col");
  col.AddComponent<RectTransform>().SetFixed({0, 1}, {0, 0}, {300, 600});
  col.GetComponent<RectTransform>()->pivot = {0, 1};
  auto& v = col.AddComponent<VerticalLayoutGroup>();
  v.spacing = 10;
  GameObject& hidden = Child(col, "hidden", -1, 50);
  hidden.SetActive(false);
  GameObject& free = Child(col, "free", -1, 50);
  free.GetComponent<LayoutElement>()->ignoreLayout = true;
  free.GetComponent<RectTransform>()->SetFixed({0, 0}, {5, 5}, {10, 10});
  GameObject& inner = col.AddChild("Inner");
  inner.AddComponent<RectTransform>();
  auto& innerCol = inner.AddComponent<VerticalLayoutGroup>();
  innerCol.padding = Padding::All(5);
  Child(inner, "a", 40, 30);
  Child(inner, "b", 60, 30);
  GameObject& last = Child(col, "last", -1, 20);
  scene.Tick(0.01);
  const LayoutSizes measured = innerCol.Measure(1);
  EXPECT_FLOAT_EQ(measured.preferred, 70);
  EXPECT_FLOAT_EQ(innerCol.Measure(0).preferred, 70);
  ExpectRect(RectOf(inner), {0, 720 - 70, 70, 70});
  {
    SCOPED_TRACE("right under the nested column; no room for the others");
    ExpectRect(RectOf(last), {0, 720 - 100, 0, 20});
  }
  ExpectRect(RectOf(free), {5, 120 + 5, 10, 10});  // where it was put, in the column (bottom at 120)
  {
    SCOPED_TRACE("the nested group is laid out in its new place");
    ExpectRect(RectOf(*inner.Find("b")), {5, 720 - 65, 60, 30});
  }
}
