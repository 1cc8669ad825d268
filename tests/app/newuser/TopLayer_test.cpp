// Keyboard focus stays inside the top layer (the front-most page, popup or panel), Escape closes a popup or goes
// back one screen, and the focused control shows a ring that nothing covers.
#include <cairo.h>

#include "AppWorld.h"
#include "app/flow/UI_Agreement.h"
#include "app/flow/UI_Settings.h"
#include "app/menus/BlutoothScan.h"
#include "app/menus/UIG_GameMenu.h"
#include "app/menus/UI_Blutooth.h"
#include "app/menus/UI_SportSlect.h"
#include "app/records/UI_Score.h"
#include "render/SceneRenderer.h"

namespace {

class TopLayer : public AppWorld {
 protected:
  // Tabs through n stops and gives every focused control's name, failing if one is not under `layer`.
  std::vector<std::string> TabThrough(engine::GameObject& layer, int n) {
    std::vector<std::string> seen;
    for (int i = 0; i < n; ++i) {
      Key("Tab");
      auto* s = scene->ui().KeyboardFocus();
      if (!s) {
        ADD_FAILURE() << "Tab " << i << " focused nothing";
        continue;
      }
      EXPECT_TRUE(s->transform().IsChildOf(layer.transform()))
          << "Tab " << i << " reached " << s->gameObject().name << ", hidden under " << layer.name;
      seen.push_back(s->gameObject().name);
    }
    return seen;
  }
  void OpenStepperMenu() {
    prefs.SetString("gameMode", "Stepper");
    ScriptSlot(1, "Stepper");
    Open("UIG_ModeSlect");
    ASSERT_EQ(Count<UIG_GameMenu>(), 1u);
  }
};

TEST_F(TopLayer, TabOnTheRecordsOverAMenuNeverReachesTheMenuAndEnterDoesNotQuit) {
  OpenStepperMenu();
  Press("Achievements");
  auto* records = Live<UI_Score>();
  ASSERT_NE(records, nullptr);
  TabThrough(records->gameObject(), 4);
  Key("Return");
  EXPECT_FALSE(shell.quitRequested) << "Enter pressed a menu button under the records";
  EXPECT_EQ(Count<UIG_GameMenu>(), 1u);
  TabThrough(records->gameObject(), 20);
}

TEST_F(TopLayer, AFocusLeftOnAMenuButtonIsDroppedWhenAPanelCoversIt) {
  OpenStepperMenu();
  for (int i = 0; i < 12 && Focused() != "Achievements"; ++i) Key("Tab");
  ASSERT_EQ(Focused(), "Achievements");
  Key("Return");
  ASSERT_EQ(Count<UI_Score>(), 1u);
  Key("Return");
  EXPECT_EQ(Count<UI_Score>(), 1u) << "the covered menu button took the second Return";
  EXPECT_NE(Focused(), "Achievements");
}

TEST_F(TopLayer, TheAgreementTextPopupKeepsTheFocusAndEscapeClosesIt) {
  Open("start");
  Press("UserAgreementButton");
  auto* doc = Live<UI_Doc>();
  ASSERT_NE(doc, nullptr);
  const auto seen = TabThrough(doc->gameObject(), 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"ExitButton", "ExitButton", "ExitButton"}));
  Key("Escape");
  EXPECT_EQ(Live<UI_Doc>(), nullptr) << "Escape closes the popup";
  EXPECT_NE(Live<UI_Agreement>(), nullptr) << "and only the popup";
}

TEST_F(TopLayer, TheBluetoothPageOverTheSportSelectionHidesTheSelection) {
  Open("UI_SportSlect");
  Press("ConnectBluetooth");
  auto* page = Live<UI_Blutooth>();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(Live<UI_SportSlect>(), nullptr) << "the page lies over the selection";
  TabThrough(page->gameObject(), 6);
  // A press where the selection's records button lies reaches the page, not the selection under it.
  Press("Achievements");
  EXPECT_EQ(Live<UI_Score>(), nullptr);
}

TEST_F(TopLayer, EscapeGoesBackOneScreenWhereThereIsABackOrCloseControl) {
  OpenStepperMenu();
  Press("Achievements");
  ASSERT_NE(Live<UI_Score>(), nullptr);
  Key("Escape");
  EXPECT_EQ(Live<UI_Score>(), nullptr) << "records closed";
  ASSERT_EQ(Count<UIG_GameMenu>(), 1u);

  Press("Settings");
  ASSERT_NE(Live<UI_Settings>(), nullptr);
  Key("Escape");
  EXPECT_EQ(Live<UI_Settings>(), nullptr);
  EXPECT_EQ(Count<UIG_GameMenu>(), 1u) << "settings went back to the menu";

  Press("ConnectBluetooth");
  ASSERT_NE(Live<UI_Blutooth>(), nullptr);
  Press("BtnDevice_2");  // slot 1 is connected, so the second slot's list can open
  ASSERT_NE(Live<BlutoothScan>(), nullptr);
  Key("Escape");
  EXPECT_EQ(Live<BlutoothScan>(), nullptr) << "the scan list closed";
  ASSERT_NE(Live<UI_Blutooth>(), nullptr) << "and the page stays";
  Key("Escape");
  EXPECT_EQ(Live<UI_Blutooth>(), nullptr);
  EXPECT_EQ(Count<UIG_GameMenu>(), 1u) << "the page went back to the menu";

  // On the menu itself Escape is not exit: the menu has no back control.
  Key("Escape");
  EXPECT_FALSE(shell.quitRequested);
  EXPECT_EQ(Count<UIG_GameMenu>(), 1u);
}

long Changed(cairo_surface_t* a, cairo_surface_t* b, int x0, int y0, int x1, int y1, long* outside) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  const auto* da = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a));
  const auto* db = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b));
  long in = 0;
  *outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (da[y * stride / 4 + x] == db[y * stride / 4 + x]) continue;
      if (x >= x0 && x < x1 && y >= y0 && y < y1) ++in;
      else ++*outside;
    }
  return in;
}

TEST_F(TopLayer, TheFocusedControlShowsARingAroundItself) {
  OpenStepperMenu();
  Press("Achievements");
  ASSERT_NE(Live<UI_Score>(), nullptr);
  Tick(3);
  render::SceneRenderer renderer;
  const auto before = renderer.RenderImage(*scene);
  Key("Tab");
  auto* s = scene->ui().KeyboardFocus();
  ASSERT_NE(s, nullptr);
  const auto after = renderer.RenderImage(*scene);
  const auto* rt = s->gameObject().GetComponent<engine::RectTransform>();
  const engine::Rect r = rt->GetRect();
  const float k = s->gameObject().GetComponentInParent<engine::Canvas>()->ScaleFactor();
  const int margin = 12;
  const int x0 = static_cast<int>(r.x * k) - margin, x1 = static_cast<int>((r.x + r.width) * k) + margin;
  const int y0 = scene->ScreenHeight() - static_cast<int>((r.y + r.height) * k) - margin;
  const int y1 = scene->ScreenHeight() - static_cast<int>(r.y * k) + margin;
  long outside = 0;
  const long in = Changed(before.get(), after.get(), x0, y0, x1, y1, &outside);
  EXPECT_GT(in, 2 * (r.width + r.height) * k) << "a ring of at least a pixel all round";
  EXPECT_EQ(outside, 0) << "nothing else changes";
}

}  // namespace
