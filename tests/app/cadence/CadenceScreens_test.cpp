// The cadence screens as drawn: every label and button sits inside its card without overlapping the next row in
// 16:9 and 4:3 windows, the texts follow the language, and each screen renders to a PNG (kept under the build
// folder for a look).
#include <filesystem>

#include "app/cadence/CD_ParamSet.h"
#include "app/cadence/CD_RunMain.h"
#include "app/cadence/CD_SaveScore.h"
#include "app/cadence/CadenceWorld.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "render/SceneRenderer.h"

namespace {

// Walks the tree depth first and appends to out, a parent's group before those of its children, so
// cards nested at any depth are checked too.
void Collect(engine::GameObject& o, std::vector<engine::VerticalLayoutGroup*>& out) {
  if (auto* g = o.GetComponent<engine::VerticalLayoutGroup>()) out.push_back(g);
  for (auto* c : o.transform().Children()) Collect(c->gameObject(), out);
}

// Canvas units, origin bottom left.
engine::Rect RectOf(engine::GameObject& o) { return o.GetComponent<engine::RectTransform>()->GetRect(); }

// Show puts one screen in place and ExpectCardsLaidOut measures it. The returned root belongs to
// the scene and is good only until the next Show, which destroys it.
class CadenceScreens : public CadenceWorld {
 protected:
  // Opens the screen and whatever it shows over itself, lays it out and draws it.
  engine::GameObject& Show(const std::string& which) {
    // The old screens go first, and the tick lets that take effect before another is opened under
    // the same parent.
    for (auto* c : screens->transform().Children()) c->gameObject().Destroy();
    Tick();
    Connect();
    engine::GameObject* root = nullptr;
    if (which == "param") {
      root = Open("CD_RunMain");
      // ResetParam fills in the defaults, which also sets the message text that the language test
      // reads.
      root->GetComponent<CD_RunMain>()->OnSetParam()->ResetParam();
    } else if (which == "save") {
      root = Open("UIG_Cadence");
      // A stored ride score arriving while the menu is open brings up the save panel, so the panel
      // is reached through the menu rather than opened by name.
      NotifyScore(39, 10, 900);
    } else {
      root = Open(which);
    }
    // The rectangles are read after this, so a few frames must pass for the layout to settle.
    Run(0.05);
    return *root;
  }
  // Rows of a card are laid out one below the other, each inside the card.
  void ExpectCardsLaidOut(engine::GameObject& root, const std::string& what) {
    std::vector<engine::VerticalLayoutGroup*> groups;
    Collect(root, groups);
    // Without this check a screen with no card would pass, as the loop below would have nothing to
    // compare.
    EXPECT_FALSE(groups.empty()) << what;
    for (auto* group : groups) {
      const engine::Rect card = RectOf(group->gameObject());
      // Y grows upward, so the limit starts at the card's top edge plus half a unit of tolerance.
      // For a card at y 100 with height 200 it is 300.5; a row at y 250 with height 50 tops out at
      // 300 and lowers the limit to 250.5 for the next row.
      float lastBottom = card.y + card.height + 0.5f;
      for (auto* child : group->transform().Children()) {
        const engine::Rect r = RectOf(child->gameObject());
        EXPECT_GT(r.height, 1) << what << " " << child->gameObject().name;
        EXPECT_GE(r.x, card.x - 0.5f) << what << " " << child->gameObject().name;
        EXPECT_LE(r.x + r.width, card.x + card.width + 0.5f) << what << " " << child->gameObject().name;
        EXPECT_LE(r.y + r.height, lastBottom) << what << " " << child->gameObject().name << " overlaps the row above";
        EXPECT_GE(r.y, card.y - 0.5f) << what << " " << child->gameObject().name << " falls out of the card";
        lastBottom = r.y + 0.5f;
      }
    }
  }
  render::SceneRenderer renderer;
};

TEST_F(CadenceScreens, CardsAreLaidOutInWideAndSquareWindows) {
  for (auto size : {std::pair{1280, 720}, std::pair{1024, 768}}) {
    scene->SetScreenSize(size.first, size.second);
    for (const char* which : {"CD_RunMain", "CD_RideMain", "UIG_Cadence", "param", "save"}) {
      engine::GameObject& root = Show(which);
      ExpectCardsLaidOut(root, std::string(which) + " " + std::to_string(size.first));
    }
  }
}

TEST_F(CadenceScreens, TextsFollowTheLanguageAndEveryScreenDraws) {
  const char* binary = std::getenv("BX_BINARY_DIR");
  const std::filesystem::path out =
      std::filesystem::path(binary ? binary : dir.string()) / "captures" / "cadence";
  std::filesystem::create_directories(out);
  scene->SetScreenSize(1280, 720);
  for (int english = 0; english < 2; ++english) {
    UI_Language::SelectLanguage(english);
    for (const char* which : {"CD_RunMain", "CD_RideMain", "UIG_Cadence", "param", "save"}) {
      engine::GameObject& root = Show(which);
      const std::string file = (out / (std::string(which) + (english ? "_en" : "_zh") + ".png")).string();
      std::string error;
      EXPECT_TRUE(renderer.WritePng(*scene, file, &error)) << error;
      EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
      if (std::string(which) == "CD_RunMain") {
        EXPECT_EQ(TextOf(root, "Title"), english ? "run" : "跑步");
        EXPECT_EQ(TextOf(root, "RunScoreCaption"), english ? "steps" : "步数");
      }
      if (std::string(which) == "save") {
        EXPECT_EQ(TextOf(root, "SportType"), english ? "ride" : "骑行运动");
      }
      if (std::string(which) == "param") {
        EXPECT_EQ(TextOf(root, "Message"),
                  english ? "Defaults filled in; press set to write them" : "已填入默认值，点击写入后生效");
      }
    }
  }
}

}  // namespace
