// The laid-out builders: cards, rows and columns placed by their parent's group, in the theme's look.
#include <gtest/gtest.h>

#include "app/framework/UiBuild.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

struct UiBuildTest : ::testing::Test {
  UiBuildTest() {
    scene.SetScreenSize(1280, 720);
    uib::Canvas(canvas);
  }
  static Rect RectOf(const GameObject& o) { return o.GetComponent<RectTransform>()->GetRect(); }
  // A full-screen row that holds what a test builds.
  GameObject& Screen(float padding, float spacing) {
    GameObject& screen = uib::Panel(canvas, "Screen", uib::Theme::Default().background);
    auto& h = screen.AddComponent<HorizontalLayoutGroup>();
    h.padding = Padding::All(padding);
    h.spacing = spacing;
    h.childForceExpandHeight = true;
    return screen;
  }
  void Lay(GameObject& o) { o.GetComponent<LayoutGroup>()->LayoutNow(); }
  Scene scene;
  GameObject& canvas = scene.CreateObject("Canvas");
};

TEST_F(UiBuildTest, CardsTakeTheirWidthOrTheRestAndStackTheirRowsInsideThePadding) {
  GameObject& screen = Screen(20, 20);
  GameObject& side = uib::Card(screen, "Side", {.width = 390, .flexWidth = 0}, 18, 10);
  GameObject& main = uib::Card(screen, "Main", {.width = 100, .flexWidth = 1}, 18, 6);
  GameObject& first = uib::Row(side, "First", {.height = 52}, 8);
  GameObject& second = uib::Row(side, "Second", {.height = 40}, 8);
  Lay(screen);

  const Rect s = RectOf(side), m = RectOf(main);
  EXPECT_NEAR(s.x, 20, 0.5f);
  EXPECT_NEAR(s.width, 390, 0.5f);
  EXPECT_NEAR(s.height, 680, 0.5f);
  EXPECT_NEAR(m.x, 430, 0.5f);
  EXPECT_NEAR(m.x + m.width, 1260, 0.5f) << "the flexible card takes the rest of the width";
  const Rect a = RectOf(first), b = RectOf(second);
  EXPECT_NEAR(a.x, s.x + 18, 0.5f);
  EXPECT_NEAR(a.width, 390 - 2 * 18, 0.5f) << "a row spans its card inside the padding";
  EXPECT_NEAR(a.y + a.height, s.y + s.height - 18, 0.5f) << "the first row sits at the top";
  EXPECT_NEAR(a.height, 52, 0.5f);
  EXPECT_NEAR(b.y + b.height, a.y - 10, 0.5f) << "the next row sits one spacing below";

  const uib::Theme& theme = uib::Theme::Default();
  for (GameObject* card : {&side, &main}) {
    const auto* face = card->GetComponent<Image>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->color, theme.card);
    EXPECT_EQ(face->cornerRadius, theme.cardRadius);
    EXPECT_FALSE(face->raycastTarget) << "a card does not swallow the pointer meant for what it holds";
  }
}

TEST_F(UiBuildTest, RowChildrenShareItsWidthAlikeOnlyWhenAskedTo) {
  struct Case {
    bool evenWidths;
    float want[3];
  };
  // 400 wide, 2 spacings of 8: even slots of 128; otherwise the two fixed buttons keep 52 and the label the rest.
  const Case cases[] = {{true, {128, 128, 128}}, {false, {52, 280, 52}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evenWidths ? "even" : "fixed ends");
    for (auto* child : canvas.transform().Children()) child->gameObject().Destroy();
    scene.Tick(0.01);
    GameObject& screen = Screen(0, 0);
    GameObject& column = uib::Column(screen, "Column", {.width = 400, .flexWidth = 0}, 0, 0);
    GameObject& row = uib::Row(column, "Row", {.height = 52}, 8, c.evenWidths);
    const float ends = c.evenWidths ? -1 : 52;
    auto& prev = uib::Button(row, "Previous", "‹", {.width = ends, .height = 52}, 22, Color{1, 1, 1, 1});
    auto& label = uib::Label(row, "Period", "Dec 28 ~ Jan 3", {.width = 0, .flexWidth = 1}, 22,
                             uib::Theme::Default().ink);
    auto& next = uib::Button(row, "Next", "›", {.width = ends, .height = 52}, 22, Color{1, 1, 1, 1});
    Lay(screen);
    const GameObject* parts[] = {&prev.gameObject(), &label.gameObject(), &next.gameObject()};
    float x = RectOf(row).x;
    for (int i = 0; i < 3; ++i) {
      const Rect r = RectOf(*parts[i]);
      EXPECT_NEAR(r.x, x, 0.5f) << parts[i]->name;
      EXPECT_NEAR(r.width, c.want[i], 0.5f) << parts[i]->name;
      EXPECT_NEAR(r.height, 52, 0.5f) << parts[i]->name << " takes the row's height";
      x = r.x + r.width + 8;
    }
  }
}

TEST_F(UiBuildTest, ALaidOutButtonKeepsItsCaptionOnOneLineInTheGivenLook) {
  GameObject& screen = Screen(0, 0);
  const Color ink = uib::Theme::Default().ink;
  auto& b = uib::Button(screen, "Exit", "exit", {.width = 100, .height = 52}, 22, Color{1, 1, 1, 1}, ink);
  const GameObject* caption = b.gameObject().Find("Text");
  ASSERT_NE(caption, nullptr) << "screens rename a button through its child \"Text\"";
  const auto* t = caption->GetComponent<Text>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, "exit");
  EXPECT_EQ(t->fontSize, 22);
  EXPECT_EQ(t->color, ink);
  EXPECT_FALSE(t->wrap);
  EXPECT_EQ(b.gameObject().GetComponent<Image>()->color, (Color{1, 1, 1, 1}));

  // Asked again, the button keeps one wish, the last.
  uib::Place(b.gameObject(), {.width = 160, .height = 60});
  EXPECT_EQ(b.gameObject().GetComponents<LayoutElement>().size(), 1u);
  Lay(screen);
  EXPECT_NEAR(RectOf(b.gameObject()).width, 160, 0.5f);
}

}  // namespace
