// Every menu and Bluetooth screen fits 16:9 and 4:3 windows: its buttons lie inside the window, have room for
// their captions and do not overlap.
#include <gtest/gtest.h>

#include "app/menus/UI_Blutooth.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "MenuWorld.h"

namespace {

using MenuLayoutFits = MenuWorld;

// The rects overlap only when their spans cross on both axes, and half a unit is taken off so that
// buttons which touch or round into each other still pass. With a at x 0, width 100, and b at x
// 99.6, the test 99.6 < 99.5 fails, so they count as apart.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width - 0.5f && b.x < a.x + a.width - 0.5f && a.y < b.y + b.height - 0.5f &&
         b.y < a.y + a.height - 0.5f;
}

TEST_F(MenuLayoutFits, ButtonsStayInsideTheWindowAndApart) {
  const char* screensToCheck[] = {"UIG_HandGrip", "UIG_Stepper", "UIG_Cadence", "UIG_JumpJump", "UI_None",
                                  "UI_SportSlect", "UI_Blutooth", "UI_Ble"};
  const std::pair<int, int> windows[] = {{1280, 720}, {1024, 768}, {800, 600}};
  ScriptSlot(1, "Stepper");  // so the page shows its second slot button too
  for (auto [w, h] : windows) {
    scene->SetScreenSize(w, h);
    for (const char* name : screensToCheck) {
      SCOPED_TRACE(std::string(name) + " in " + std::to_string(w) + "x" + std::to_string(h));
      engine::GameObject* screen = scene->Instantiate(name);
      ASSERT_NE(screen, nullptr);
      Tick(2);
      // The limits come from the screen's canvas, not from w and h, so the checks do not assume
      // that canvas units equal window pixels.
      const engine::Rect window = engine::CanvasRectOf(*screen);
      std::vector<engine::Rect> rects;
      // This searches the whole scene, so the previous screen must be destroyed and ticked away
      // first or its buttons would be measured too.
      for (auto* b : scene->FindObjectsOfType<engine::Button>()) {
        if (!b->gameObject().ActiveInHierarchy()) continue;
        const engine::Rect r = b->gameObject().GetComponent<engine::RectTransform>()->GetRect();
        EXPECT_GE(r.x, window.x - 0.5f) << b->gameObject().name;
        EXPECT_GE(r.y, window.y - 0.5f) << b->gameObject().name;
        EXPECT_LE(r.x + r.width, window.x + window.width + 0.5f) << b->gameObject().name;
        EXPECT_LE(r.y + r.height, window.y + window.height + 0.5f) << b->gameObject().name;
        EXPECT_GE(r.width, 120.f) << b->gameObject().name;
        EXPECT_GE(r.height, 40.f) << b->gameObject().name;
        // Comparing with the buttons already kept tests each pair once.
        for (const auto& other : rects) EXPECT_FALSE(Overlap(r, other)) << b->gameObject().name;
        rects.push_back(r);
      }
      // Without this a screen with no active button would pass unchecked.
      EXPECT_FALSE(rects.empty());
      screen->Destroy();
      Tick();
    }
  }
}

}  // namespace
