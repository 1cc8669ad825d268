#include <gtest/gtest.h>

#include <numeric>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEventSystem.h"

using namespace engine;

namespace {

struct UiFixture : ::testing::Test {
  UiFixture() {
    scene.SetScreenSize(1280, 720);
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
  }
  GameObject& Control(const std::string& name, Rect r) {
    GameObject& o = canvas.AddChild(name);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    o.AddComponent<Image>();
    return o;
  }
  // Canvas units equal pixels at 1280x720; pixels count from the top.
  void Click(float x, float y) {
    scene.InjectPointer({PointerEvent::Type::Down, x, 720 - y});
    scene.InjectPointer({PointerEvent::Type::Up, x, 720 - y});
    scene.Tick(0.01);
  }
  Scene scene;
  GameObject& canvas = scene.CreateObject("Canvas");
};

}  // namespace

TEST(RectTransform, AnchorsPivotAndSizeAgainstTheParent) {
  Scene scene;
  scene.SetScreenSize(1000, 500);
  GameObject& parent = scene.CreateObject("p");
  auto& prt = parent.AddComponent<RectTransform>();
  prt.anchorMin = prt.anchorMax = prt.pivot = {0, 0};
  prt.sizeDelta = {400, 200};
  prt.anchoredPosition = {100, 50};
  struct Case {
    Vec2 aMin, aMax, pivot, pos, size;
    Rect expected;
  };
  for (const Case& c : {Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
                        Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
                        Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
                        Case{{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}, {440, 220, 50, 20}}}) {
    GameObject& child = parent.AddChild("c");
    auto& rt = child.AddComponent<RectTransform>();
    rt.anchorMin = c.aMin;
    rt.anchorMax = c.aMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.pos;
    rt.sizeDelta = c.size;
    EXPECT_EQ(rt.GetRect(), c.expected);
  }
}

TEST(RectTransform, CanvasScalesToTheReferenceHeight) {
  Scene scene;
  scene.SetScreenSize(2560, 1440);
  GameObject& c = scene.CreateObject("c");
  auto& canvas = c.AddComponent<Canvas>();
  EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2);
  EXPECT_EQ(canvas.GetRect(), (Rect{0, 0, 1280, 720}));
  scene.SetScreenSize(720, 720);
  EXPECT_EQ(canvas.GetRect(), (Rect{0, 0, 720, 720}));
}

TEST_F(UiFixture, ClickReachesTheTopmostButtonOnly) {
  int under = 0, over = 0;
  Control("under", {100, 100, 200, 100}).AddComponent<Button>().onClick.AddListener([&] { ++under; });
  Control("over", {150, 120, 50, 50}).AddComponent<Button>().onClick.AddListener([&] { ++over; });
  Click(160, 130);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  Click(120, 110);
  EXPECT_EQ(under, 1);
  Click(5, 5);  // nothing there
  EXPECT_EQ(under + over, 2);
}

TEST_F(UiFixture, ButtonColourFollowsItsState) {
  auto& b = Control("b", {0, 0, 100, 100}).AddComponent<Button>();
  b.colors.normal = {1, 0, 0, 1};
  b.colors.highlighted = {0, 1, 0, 1};
  b.colors.pressed = {0, 0, 1, 1};
  b.colors.disabled = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(b.CurrentColor(), b.colors.normal);
  scene.InjectPointer({PointerEvent::Type::Move, 50, 670});
  scene.Tick(0.01);
  EXPECT_EQ(b.CurrentColor(), b.colors.highlighted);
  scene.InjectPointer({PointerEvent::Type::Down, 50, 670});
  scene.Tick(0.01);
  EXPECT_EQ(b.CurrentColor(), b.colors.pressed);
  scene.InjectPointer({PointerEvent::Type::Up, 50, 670});
  scene.Tick(0.01);
  b.interactable = false;
  EXPECT_EQ(b.CurrentColor(), b.colors.disabled);
}

TEST_F(UiFixture, DisabledButtonAndReleaseOutsideDoNotClick) {
  int clicks = 0;
  auto& b = Control("b", {0, 0, 100, 100}).AddComponent<Button>();
  b.onClick.AddListener([&] { ++clicks; });
  b.interactable = false;
  Click(50, 50);
  b.interactable = true;
  scene.InjectPointer({PointerEvent::Type::Down, 50, 670});
  scene.InjectPointer({PointerEvent::Type::Up, 500, 300});
  scene.Tick(0.01);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiFixture, InputFieldTypesMasksLimitsAndReportsEndOfEdit) {
  auto& f = Control("f", {0, 0, 300, 50}).AddComponent<InputField>();
  f.contentType = InputField::ContentType::Password;
  f.characterLimit = 4;
  std::string ended;
  f.onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  Click(10, 10);
  ASSERT_TRUE(f.IsFocused());
  scene.InjectText("密码ab");
  scene.InjectText("c");  // over the limit
  scene.InjectKey({"BackSpace"});
  scene.Tick(0.01);
  EXPECT_EQ(f.text, "密码a");
  EXPECT_EQ(f.DisplayText(), "***");
  scene.InjectKey({"Return"});
  scene.Tick(0.01);
  EXPECT_FALSE(f.IsFocused());
  EXPECT_EQ(ended, "密码a");
}

TEST(InputField, ContentTypesFilterCharacters) {
  Scene scene;
  struct Case {
    InputField::ContentType type;
    std::string typed, kept;
  };
  using CT = InputField::ContentType;
  for (const Case& c : {Case{CT::IntegerNumber, "-12a3-", "-123"}, Case{CT::DecimalNumber, "1.2.3", "1.23"},
                        Case{CT::Pin, "12ab34", "1234"}, Case{CT::Alphanumeric, "a-b_1", "ab1"},
                        Case{CT::Standard, "a\x01" "b", "ab"}, Case{CT::Standard, "ok\xff", "ok"}}) {
    auto& f = scene.CreateObject("f").AddComponent<InputField>();
    f.contentType = c.type;
    f.Focus();
    f.InsertText(c.typed);
    EXPECT_EQ(f.text, c.kept) << c.typed;
  }
}

TEST_F(UiFixture, ClickingElsewhereEndsTheEdit) {
  auto& f = Control("f", {0, 0, 300, 50}).AddComponent<InputField>();
  int ends = 0;
  f.onEndEdit.AddListener([&](const std::string&) { ++ends; });
  Click(10, 10);
  Click(600, 600);
  EXPECT_FALSE(f.IsFocused());
  EXPECT_EQ(ends, 1);
}

TEST_F(UiFixture, DropdownOpensAndAnOptionClickChoosesIt) {
  auto& d = Control("d", {100, 400, 200, 50}).AddComponent<Dropdown>();
  d.options = {"中文", "English"};
  int changed = -1;
  d.onValueChanged.AddListener([&](int v) { changed = v; });
  Click(150, 420);
  ASSERT_TRUE(d.IsExpanded());
  Click(150, 320);  // second item: rows of 50 below the control
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_EQ(d.Value(), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(d.CaptionText(), "English");
  d.SetValue(9);
  EXPECT_EQ(d.Value(), 1) << "clamped to the options";
}

TEST_F(UiFixture, ToggleFlipsOnClick) {
  auto& t = Control("t", {0, 0, 50, 50}).AddComponent<Toggle>();
  bool reported = false;
  t.onValueChanged.AddListener([&](bool v) { reported = v; });
  Click(10, 10);
  EXPECT_TRUE(t.isOn);
  EXPECT_TRUE(reported);
}

TEST_F(UiFixture, ScrollListStacksItemsAndClipsHits) {
  GameObject& listObj = Control("list", {0, 0, 300, 200});
  auto& list = listObj.AddComponent<ScrollList>();
  list.padding = 0;
  list.spacing = 0;
  std::vector<int> clicks(10, 0);
  for (int i = 0; i < 10; ++i) {
    GameObject& item = list.Content().AddChild("item" + std::to_string(i));
    item.AddComponent<RectTransform>().sizeDelta = {0, 50};
    item.AddComponent<Image>();
    item.AddComponent<Button>().onClick.AddListener([&clicks, i] { ++clicks[i]; });
  }
  scene.Tick(0.01);
  EXPECT_FLOAT_EQ(list.ContentHeight(), 500);
  EXPECT_FLOAT_EQ(list.MaxOffset(), 300);
  Click(100, 190);  // top row
  EXPECT_EQ(clicks[0], 1);
  scene.InjectPointer({PointerEvent::Type::Scroll, 100, 620, 0, 100});
  scene.Tick(0.01);
  EXPECT_FLOAT_EQ(list.scrollOffset, 300) << "clamped to the end";
  Click(100, 10);  // bottom row now shows the last item
  EXPECT_EQ(clicks[9], 1);
  Click(100, 250);  // above the list: the items scrolled out there are clipped
  EXPECT_EQ(std::accumulate(clicks.begin(), clicks.end(), 0), 2);
}

TEST(UIEventSystem, HigherSortingCanvasIsDrawnAndHitOverLaterScreens) {
  Scene scene;
  scene.SetScreenSize(1280, 720);
  auto makeCanvas = [&](const std::string& name, int order) -> GameObject& {
    GameObject& c = scene.CreateObject(name);
    c.AddComponent<RectTransform>().Stretch();
    c.AddComponent<Canvas>().sortingOrder = order;
    GameObject& full = c.AddChild(name + "Button");
    full.AddComponent<RectTransform>().Stretch();
    full.AddComponent<Image>();
    full.AddComponent<Button>();
    return c;
  };
  makeCanvas("Banner", 1000);
  makeCanvas("Screen", 0);  // created later, so later in the tree
  const auto order = scene.ui().DrawOrder();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back()->name, "BannerButton");
  EXPECT_EQ(scene.ui().HitTest({10, 10})->name, "BannerButton");
}
