// The newer UI controls as painted: a records-style screen laid out by groups, drawn at 16:9 and 4:3.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Charts.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIEventSystem.h"
#include "render/PixelProbe.h"
#include "render/SceneRenderer.h"

using namespace engine;
using probe::Box;
using probe::Rgb;

namespace {

// Each test gets a fresh screen, built once by the constructor. A test calls Render first, because
// that sets the screen size and runs the tick after which rectangles are read; it then turns a
// control's rectangle into pixels with Pixels and probes the frame there.
class UiKitPaint : public ::testing::Test {
 protected:
  UiKitPaint() {
    log.Capture();
    scene = std::make_unique<Scene>(SceneServices{&log});
    Build();
  }
  // Adds a child with a LayoutElement, through which the parent's layout group learns the sizes it
  // asks for. Callers pass -1 for a size they do not fix.
  static GameObject& Node(GameObject& parent, const std::string& name, float prefW = -1, float prefH = -1,
                          float flexW = -1) {
    GameObject& o = parent.AddChild(name);
    o.AddComponent<RectTransform>();
    auto& e = o.AddComponent<LayoutElement>();
    e.preferredWidth = prefW;
    e.preferredHeight = prefH;
    e.flexibleWidth = flexW;
    return o;
  }
  static Text& Caption(GameObject& o, const std::string& s) {
    auto& t = o.AddComponent<Text>();
    t.text = s;
    t.fontSize = 22;
    t.alignment = Text::Align::MiddleLeft;
    t.wrap = false;
    return t;
  }
  // Left: a form column (fields, a drop-down, a slider, a progress bar, a button); right: the charts.
  void Build() {
    GameObject& canvas = scene->CreateObject("Canvas");
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<Image>().color = Color::Rgb(248, 249, 250);
    auto& row = canvas.AddComponent<HorizontalLayoutGroup>();
    row.padding = Padding::All(24);
    row.spacing = 24;
    row.childForceExpandHeight = true;
    GameObject& form = Node(canvas, "Form", 380);
    auto& column = form.AddComponent<VerticalLayoutGroup>();
    // The seven rows ask for 332 units of height and the six gaps add 84, so the column needs 416
    // of the 672 units left between the paddings of a 720-unit canvas.
    column.spacing = 14;
    column.childForceExpandWidth = true;
    Caption(Node(form, "Title", -1, 40), "Records 记录").bold = true;
    GameObject& userObj = Node(form, "User", -1, 56);
    userObj.AddComponent<Image>().cornerRadius = 8;
    user = &userObj.AddComponent<InputField>();
    user->SetText("runner 跑者");
    GameObject& passObj = Node(form, "Pass", -1, 56);
    passObj.AddComponent<Image>().cornerRadius = 8;
    auto& pass = passObj.AddComponent<InputField>();
    pass.contentType = InputField::ContentType::Password;
    pass.SetText("secret");
    GameObject& ddObj = Node(form, "Range", -1, 56);
    ddObj.AddComponent<Image>().cornerRadius = 8;
    auto& dd = ddObj.AddComponent<Dropdown>();
    dd.options = {"week", "month", "year"};
    GameObject& sliderObj = Node(form, "Volume", -1, 36);
    slider = &sliderObj.AddComponent<Slider>();
    slider->maxValue = 100;
    slider->SetValue(30);
    GameObject& progressObj = Node(form, "Goal", -1, 28);
    progress = &progressObj.AddComponent<ProgressBar>();
    progress->value = 0.6f;
    progress->caption = "60%";
    GameObject& buttonObj = Node(form, "Go", -1, 60);
    auto& image = buttonObj.AddComponent<Image>();
    image.color = Color::Rgb(66, 133, 244);
    image.cornerRadius = 10;
    button = &buttonObj.AddComponent<Button>();
    // Caption aligns to the left, so the button's label has to override that afterwards.
    Caption(Node(buttonObj, "Text", -1, -1), "Log in").alignment = Text::Align::MiddleCenter;
    // The button has no layout group of its own, so nothing else would size the label to it.
    buttonObj.Find("Text")->GetComponent<RectTransform>()->Stretch();

    // Only this column is given a flexible width, so it is the one meant to take up the change in
    // canvas width between the two aspect ratios.
    GameObject& charts = Node(canvas, "Charts", 100, -1, 1);
    auto& chartColumn = charts.AddComponent<VerticalLayoutGroup>();
    chartColumn.spacing = 16;
    chartColumn.childForceExpandWidth = chartColumn.childForceExpandHeight = true;
    GameObject& barObj = Node(charts, "Bars");
    barObj.AddComponent<Image>().cornerRadius = 12;
    bars = &barObj.AddComponent<BarChart>();
    // The zeros at 1 and 4 are the empty days; the bar test skips both in its loop and looks at 1
    // separately.
    bars->values = {30, 0, 45.5f, 12, 0, 60, 20};
    bars->labels = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    bars->unit = "m";
    // Index 5 is the 60, the largest value. The bar test expects the highlight colour at this
    // index and the series colour at the others.
    bars->highlighted = 5;
    GameObject& lineObj = Node(charts, "Line");
    lineObj.AddComponent<Image>().cornerRadius = 12;
    line = &lineObj.AddComponent<LineChart>();
    line->values = {2, 3.5f, 1, 6, 4.2f, 8, 7.5f, 9, 5, 3, 2, 1};
    line->labels = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    line->unit = "h";
    line->highlighted = 7;
  }
  // The size must be set before the tick and the tick must come before drawing, or the picture and
  // the rectangles read afterwards would belong to different layouts.
  probe::Frame Render(int w, int h) {
    scene->SetScreenSize(w, h);
    scene->Tick(0.016);
    return probe::Frame(renderer.RenderImage(*scene));
  }
  // Canvas units to pixels at the current size (origin top-left).
  Box Pixels(const Rect& r) const {
    // The canvas counts as 720 units high at any screen size, with y going up, so y is flipped. At
    // 1024x768 the scale is 1.0667, and a rectangle at (24, 24) of 380 x 56 units becomes x
    // 26..431, y 683..742.
    const double s = scene->ScreenHeight() / 720.0;
    const int H = scene->ScreenHeight();
    return {int(std::lround(r.x * s)), int(std::lround(H - (r.y + r.height) * s)), int(std::lround((r.x + r.width) * s)),
            int(std::lround(H - r.y * s))};
  }

  // The scene is given this log's address. Members are destroyed in reverse order, so the log has
  // to be declared before the scene to outlive it.
  Log log;
  std::unique_ptr<Scene> scene;
  render::SceneRenderer renderer;
  // Non-owning pointers to components inside the scene, filled in by Build and valid only while
  // that scene exists.
  InputField* user = nullptr;
  Slider* slider = nullptr;
  ProgressBar* progress = nullptr;
  Button* button = nullptr;
  BarChart* bars = nullptr;
  LineChart* line = nullptr;
};

// Build sets none of these on the charts, the slider or the progress bar, so the tests expect them
// as the controls' own default colours.
const Rgb kSeries{66, 133, 244}, kHighlight{251, 140, 0}, kTrack{218, 220, 224};

}  // namespace

TEST_F(UiKitPaint, BarsAreDrawnWhereTheChartPutsThemAtBothAspectRatios) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
    SCOPED_TRACE(w);
    const auto f = Render(w, h);
    f.Keep("uikit_" + std::to_string(w));
    for (int i : {0, 2, 3, 5, 6}) {
      const Box bar = Pixels(bars->BarRect(i));
      // Stops the test for a bar too short to probe: the points 3 pixels inside the top and at the
      // centre need some height to be meaningful.
      ASSERT_GT(bar.y1 - bar.y0, 10) << i;
      const Rgb mid = f.At(int(bar.CenterX()), int(bar.CenterY()));
      EXPECT_LE(mid.DistanceTo(i == 5 ? kHighlight : kSeries), 6) << i;
      // The bar's top is where its height says, to a few pixels.
      EXPECT_GT(f.At(int(bar.CenterX()), bar.y0 - 3).DistanceTo(i == 5 ? kHighlight : kSeries), 40) << "above the top";
      EXPECT_LE(f.At(int(bar.CenterX()), bar.y0 + 3).DistanceTo(i == 5 ? kHighlight : kSeries), 6) << "inside the top";
    }
    // An empty day has no bar, only the value label's ink above the axis.
    const Box empty = Pixels(bars->BarRect(1));
    // Only a clear difference from the series colour is asked for, not the plain background, since
    // label ink may fall on this pixel.
    EXPECT_GT(f.At(int(empty.CenterX()), empty.y1 - 20).DistanceTo(kSeries), 60);
  }
}

TEST_F(UiKitPaint, ProgressAndSliderFillTheirShare) {
  const auto f = Render(1280, 720);
  const Rect fill = progress->FillRect();
  // A strip 6 to 16 units in from the left end of the fill, so the probe stays off the edge.
  const Box inFill = Pixels({fill.x + 6, fill.y, 10, fill.height});
  EXPECT_LE(f.At(int(inFill.CenterX()), int(inFill.CenterY())).DistanceTo(kSeries), 6);
  const Rect all = progress->gameObject().GetComponent<RectTransform>()->GetRect();
  // Ten to twenty units before the right end is far past a 0.6 fill: on a bar 380 units wide the
  // fill ends at 228 and the probe is at 365.
  const Box track = Pixels({all.x + all.width - 20, all.y, 10, all.height});
  EXPECT_LE(f.At(int(track.CenterX()), int(track.CenterY())).DistanceTo(kTrack), 6);
  const Rect t = slider->TrackRect();
  // A value of 30 with a maximum of 100 should fill about 0.3 of the track. The probes at 0.15 and
  // 0.8 lie well to either side of that boundary, where the handle would be.
  const Box filled = Pixels({t.x + t.width * 0.15f, t.y, 1, t.height});
  const Box empty = Pixels({t.x + t.width * 0.8f, t.y, 1, t.height});
  EXPECT_LE(f.At(filled.x0, int(filled.CenterY())).DistanceTo(kSeries), 6);
  EXPECT_LE(f.At(empty.x0, int(empty.CenterY())).DistanceTo(kTrack), 6);
}

TEST_F(UiKitPaint, KeyboardFocusShowsARingAndSelectedTextIsMarked) {
  const auto before = Render(1280, 720);
  const Rect b = button->gameObject().GetComponent<RectTransform>()->GetRect();
  // Leaving out 10 units at the top and bottom keeps the strip beside the straight part of the
  // edge, since the button's corners have a radius of 10.
  const Box around = Pixels({b.x - 5, b.y + 10, 3, b.height - 20});  // the 3 units left of the button
  scene->ui().SetKeyboardFocus(button);
  const auto ringed = Render(1280, 720);
  ringed.Keep("uikit_focus");
  // Coverage is the share of the box that differs from the given colour, here the one found at the
  // same place before focus.
  EXPECT_GT(ringed.Coverage(around, before.At(around.x0, around.y0)), 0.5) << "a ring just outside the button";
  scene->ui().SetKeyboardFocus(button, false);
  EXPECT_EQ(Render(1280, 720).Coverage(around, before.At(around.x0, around.y0)), 0) << "no ring after a click";

  scene->ui().SetKeyboardFocus(user);  // by Tab: the whole entry selected
  ASSERT_TRUE(user->HasSelection());
  const auto selected = Render(1280, 720);
  selected.Keep("uikit_selection");
  const Rect r = user->gameObject().GetComponent<RectTransform>()->GetRect();
  // A caret can stand before the first character and after the last, hence one stop more than the
  // length. The stops exist only after a Render, and the lines below index into them, so a
  // mismatch ends the test.
  ASSERT_EQ(user->drawn.stops.size(), user->Length() + 1) << "the painter recorded where the caret stops are";
  const Box mark = Pixels({user->drawn.stops[0] + 1, r.y + r.height * 0.3f, 2, 2});
  EXPECT_LE(selected.At(mark.x0, mark.y0).DistanceTo({187, 214, 251}), 8) << "selection colour under the text";
  // A click between characters lands where they were drawn.
  const float between = (user->drawn.stops[3] + user->drawn.stops[4]) / 2 + 1;
  // The point is one unit past the midpoint, so stop 4 is the nearer one. With stops at 60 and 72
  // it would be 67, which is 7 from the first and 5 from the second.
  EXPECT_EQ(user->CaretAtX(between), 4u);
}
