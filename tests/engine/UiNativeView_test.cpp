#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "engine/ui/Layout.h"
#include "engine/ui/NativeViewSlot.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// A video screen: a title bar 80 units high over a web view that takes the rest, on a canvas 720 units high.
struct NativeViewFixture : ::testing::Test {
  NativeViewFixture() : scene(SceneServices{nullptr, nullptr, nullptr, &shell}) {
    scene.SetScreenSize(1280, 720);
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
    screen.AddComponent<RectTransform>().Stretch();
    auto& column = screen.AddComponent<VerticalLayoutGroup>();
    column.childForceExpandWidth = true;
    GameObject& title = screen.AddChild("Title");
    title.AddComponent<RectTransform>();
    title.AddComponent<LayoutElement>().preferredHeight = 80;
    GameObject& view = screen.AddChild("View");
    view.AddComponent<RectTransform>();
    view.AddComponent<LayoutElement>().flexibleHeight = 1;
    slot = &view.AddComponent<NativeViewSlot>();
    slot->id = "feed";
  }
  const RecordingShell::NativeView* Feed() const {
    auto it = shell.nativeViews.find("feed");
    return it == shell.nativeViews.end() ? nullptr : &it->second;
  }
  RecordingShell shell;
  Scene scene;
  GameObject& canvas = scene.CreateObject("Canvas");
  GameObject& screen = canvas.AddChild("Screen");
  NativeViewSlot* slot = nullptr;
};

}  // namespace

TEST_F(NativeViewFixture, PlacementFollowsTheLayoutAtEveryWindowSize) {
  scene.Tick(0.01);
  scene.Tick(0.01);
  ASSERT_NE(Feed(), nullptr);
  EXPECT_EQ(Feed()->kind, "webview");
  EXPECT_TRUE(Feed()->visible);
  EXPECT_EQ(Feed()->rect, (NativeViewRect{0, 80, 1280, 640}));
  const int placements = Feed()->placements;
  scene.Tick(0.01);
  EXPECT_EQ(Feed()->placements, placements) << "no host call while nothing moved";
  // 4:3 at a larger size: the canvas scales by 768/720, the title stays 80 units = 85 pixels.
  scene.SetScreenSize(1024, 768);
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(Feed()->rect, (NativeViewRect{0, 85, 1024, 683}));
  EXPECT_EQ(Feed()->placements, placements + 1);
}

TEST_F(NativeViewFixture, HiddenWhileInactiveAndRemovedOnDestroy) {
  scene.Tick(0.01);
  ASSERT_TRUE(Feed() && Feed()->visible);
  screen.SetActive(false);
  scene.Tick(0.01);
  EXPECT_FALSE(Feed()->visible) << "an inactive screen hides its view although it gets no Update";
  scene.SetScreenSize(800, 600);  // moved while hidden: placed again on showing
  scene.Tick(0.01);
  screen.SetActive(true);
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_TRUE(Feed()->visible);
  EXPECT_EQ(Feed()->rect.width, 800);
  slot->enabled = false;
  scene.Tick(0.01);
  EXPECT_FALSE(Feed()->visible);
  screen.Destroy();
  scene.Tick(0.01);
  EXPECT_EQ(Feed(), nullptr);
  EXPECT_EQ(shell.removedNativeViews, (std::vector<std::string>{"feed"}));
  scene.Tick(0.01);
  EXPECT_EQ(shell.removedNativeViews.size(), 1u);
}

TEST_F(NativeViewFixture, NoViewIsMadeForASlotThatNeverShowsAndEachSlotHasItsOwnId) {
  GameObject& idle = canvas.AddChild("Idle");
  idle.AddComponent<RectTransform>().SetFixed({0, 0}, {0, 0}, {0, 0});  // no area
  idle.AddComponent<NativeViewSlot>();
  GameObject& other = canvas.AddChild("Other");
  other.AddComponent<RectTransform>().SetFixed({0, 0}, {10, 10}, {100, 50});
  auto& second = other.AddComponent<NativeViewSlot>();
  second.kind = "test";
  scene.Tick(0.01);
  EXPECT_EQ(shell.nativeViews.size(), 2u) << "the feed and the second slot only";
  ASSERT_FALSE(second.ViewId().empty());
  EXPECT_NE(second.ViewId(), "feed");
  EXPECT_EQ(shell.nativeViews.at(second.ViewId()).rect, (NativeViewRect{10, 720 - 60, 100, 50}));
  second.id = "renamed";
  scene.Tick(0.01);
  EXPECT_EQ(shell.nativeViews.count("renamed"), 1u);
  EXPECT_EQ(shell.nativeViews.size(), 2u) << "the old id went";
}
