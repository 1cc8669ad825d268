#include <gtest/gtest.h>

#include <cerrno>

#include "app/framework/score/PWUI_GameRun.h"
#include "app/framework/score/PanelTestWorld.h"
#include "app/framework/score/PlayUpload.h"
#include "app/framework/score/UploadKeptNotice.h"
#include "app/language/UI_Language.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

// Works on UTF-8 bytes and needs no decoding, because continuation bytes stay below 0xC0 and
// cannot pass for a lead byte. The ellipsis in "Uploading…" is E2 80 A6 and does not count, while
// 运 is E8 BF 90 and does. Text shorter than three bytes gives false.
bool HasCjk(const std::string& s) {
  // Any code point from U+2E80 up (CJK radicals, kana, ideographs, full-width forms) is three bytes from 0xE2 0xBA.
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xE3 && c <= 0xEF) return true;
    if (c == 0xE2 && static_cast<unsigned char>(s[i + 1]) >= 0xBA) return true;
  }
  return false;
}

// Walks depth first and appends an object's own texts before those of its children.
void CollectTexts(engine::GameObject& o, std::vector<std::string>& out) {
  for (auto* t : o.GetComponents<engine::Text>()) out.push_back(t->text);
  for (auto* c : o.transform().Children()) CollectTexts(c->gameObject(), out);
}

std::vector<std::string> TextsUnder(engine::GameObject& root) {
  std::vector<std::string> out;
  CollectTexts(root, out);
  return out;
}

// The language is shared by the whole process. Resetting it in a destructor also works when an
// ASSERT leaves the test early, so later tests find Chinese again.
class LanguageGuard {
 public:
  ~LanguageGuard() { UI_Language::SelectChinese(); }
};

TEST_F(PanelTestWorld, AnEnglishInterfaceShowsNoChineseOnTheEndPanel) {
  LanguageGuard guard;
  UI_Language::SelectEnglish();
  // Holds the upload open so that the text shown during it is still on the panel when the texts
  // are gathered.
  transport.holdReplies = true;
  GameEndPanel& panel = OpenPanel();
  panel.OnExit();  // "Uploading…" as well
  Run(0.05);
  const auto texts = TextsUnder(panel.gameObject());
  // Guards against an empty or nearly empty list, with which the loop below would pass without
  // checking anything.
  ASSERT_GE(texts.size(), 10u);
  for (const auto& t : texts) EXPECT_FALSE(HasCjk(t)) << t;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Game over"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Uploading…"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Move the device to play again"), texts.end());

  UI_Language::SelectChinese();
  GameEndPanel& chinese = OpenPanel();
  bool anyChinese = false;
  for (const auto& t : TextsUnder(chinese.gameObject())) anyChinese = anyChinese || HasCjk(t);
  EXPECT_TRUE(anyChinese) << "the check itself sees Chinese";
}

TEST_F(PanelTestWorld, TheUploadNoticeSaysTruthfullyWhereThePlayIs) {
  struct Case {
    std::string reply;
    bool diskFails;
    const std::string* text;  // nullptr: no notice
    score::UploadOutcome outcome;
  } cases[] = {
      {"{\"state\":\"add_success\"}", false, &UI_Language::UploadSent, score::UploadOutcome::Delivered},
      {"{\"id\":\"rec-1\"}", false, &UI_Language::UploadSent, score::UploadOutcome::Delivered},
      {"Error", false, &UI_Language::UploadKeptForLater, score::UploadOutcome::KeptForLater},
      {"RateLimited", false, &UI_Language::UploadNotAccepted, score::UploadOutcome::KeptForLater},
      {"<html>captive portal</html>", false, &UI_Language::UploadNotAccepted, score::UploadOutcome::KeptForLater},
      {"Error", true, &UI_Language::UploadNotKept, score::UploadOutcome::NotKept},
      {"{\"state\":\"add_fail\"}", false, &UI_Language::UploadRefused, score::UploadOutcome::SetAside},
  };
  for (const auto& c : cases) {
    MakeSceneAgain();
    std::error_code ec;
    std::filesystem::remove(dir / "outbox.json", ec);
    auto& agent = UploadOutboxAgent::Ensure(*scene);
    agent.Outbox().SetFaultHook([&](UploadOutbox::Step s) { return c.diskFails && s == UploadOutbox::Step::Write ? ENOSPC : 0; });
    transport.replies = {c.reply};
    engine::GameObject& screen = scene->CreateObject("Screen", Screens());
    auto& owner = screen.AddComponent<StandInScreen>();
    std::optional<score::UploadOutcome> outcome;
    CloudSportData record;
    record.sportData = 3;
    score::UploadPlay(owner, record, [&](const std::string&, score::UploadOutcome o) { outcome = o; });
    Run(0.05);
    ASSERT_TRUE(outcome) << c.reply;
    EXPECT_EQ(*outcome, c.outcome) << c.reply;
    engine::GameObject* notice = scene->FindObject(UploadKeptNotice::kObjectName);
    if (!c.text) {
      EXPECT_EQ(notice, nullptr) << c.reply;
      continue;
    }
    ASSERT_NE(notice, nullptr) << c.reply;
    const auto texts = TextsUnder(*notice);
    EXPECT_NE(std::find(texts.begin(), texts.end(), *c.text), texts.end()) << c.reply;
  }
}

// The restart template is not set and the mode selector is cleared after the layout call, so both
// ways out of the panel lead nowhere. It must then stay, say so in the log, and still deliver the
// sums.
TEST_F(PanelTestWorld, APanelWithoutItsTemplatesStaysUsableUploadsAndSaysWhatIsMissing) {
  scene->templates().Register("BarePanel", [](engine::GameObject& root) {
    auto& p = root.AddComponent<PWUI_GameEnd>();
    score::LayoutGameEndPanel(root, p);
    p.p_ModeSlect = {};
  });
  ScriptSlot(1, "HandGrip", 0);
  PW_Score::SportCount = 6;
  engine::GameObject* o = scene->Instantiate("BarePanel", Screens());
  ASSERT_NE(o, nullptr);
  GameEndPanel& panel = *o->GetComponent<GameEndPanel>();
  Run(0.05);
  EXPECT_TRUE(log.Contains("restart template p_PlaneWare is missing"));
  EXPECT_TRUE(log.Contains("mode selector template p_ModeSlect is missing"));
  Run(2);
  SetReading(1, 1);  // a squeeze after the guard time
  Run(0.05);
  panel.OnStartGame();
  EXPECT_EQ(Count<GameEndPanel>(), 1u) << "nothing to restart: the panel stays";
  panel.OnExit();
  Run(0.05);
  ASSERT_EQ(transport.sent.size(), 1u) << "the sums are uploaded";
  EXPECT_EQ(nlohmann::json::parse(transport.sent[0].body)["sportData"], 6);
  // With no menu to go to after the reply, the panel leaves the pending state and switches its
  // buttons on again.
  EXPECT_FALSE(panel.IsUploadPending());
  EXPECT_TRUE(panel.exitButton->interactable) << "not frozen";
  EXPECT_TRUE(panel.continueButton->interactable);
  EXPECT_EQ(Count<GameEndPanel>(), 1u);
}

}  // namespace

// The notice outlives the screen that gave it: over a screen whose chart fills its lower part (the records
// screen), it moves to the free strip at the top, and back to the bottom when that screen goes.
TEST_F(PanelTestWorld, TheUploadNoticeLeavesTheBottomFreeOnAScreenThatAsksForIt) {
  engine::GameObject& notice = UploadKeptNotice::Show(nullptr, scene->CreateObject("Anchor"), UI_Language::UploadSent);
  auto boxOf = [&]() -> const engine::RectTransform& {
    return *notice.Find("Box")->GetComponent<engine::RectTransform>();
  };
  Run(0.05);
  EXPECT_EQ(boxOf().anchorMin.y, 0.f) << "at the bottom over an ordinary screen";
  engine::GameObject& records = scene->CreateObject("Records");
  records.AddChild(UploadKeptNotice::kTopPlaceName);
  Run(0.05);
  EXPECT_EQ(boxOf().anchorMin.y, 1.f) << "at the top over the records screen";
  EXPECT_EQ(boxOf().anchorMin.x, 1.f);
  records.SetActive(false);
  Run(0.05);
  EXPECT_EQ(boxOf().anchorMin.y, 0.f) << "back at the bottom once that screen is hidden";
}
