#include <nlohmann/json.hpp>

#include "app/cadence/CD_ReadScore.h"
#include "app/cadence/CD_RunMain.h"
#include "app/cadence/CD_SaveScore.h"
#include "app/menus/UIG_Cadence.h"
#include "app/menus/UI_Ble.h"
#include "app/upload/UploadOutboxAgent.h"
#include "app/cadence/CadenceWorld.h"
#include "engine/ui/Selectable.h"

namespace {

// The frames that set a stored score to zero on the device. They must appear once per score dealt
// with and not before.
const char* kJumpZero = "42,0,0,0,0,0,0,0,0";
const char* kRideZero = "39,0,0,0,0,0,0,0,0";

class CadenceScores : public CadenceWorld {
 protected:
  // Opens the menu and returns the reader found among its children; the menu itself is kept so
  // that tests can press its entries or destroy it.
  CD_ReadScore& OpenMenu() {
    menu = Open("UIG_Cadence");
    EXPECT_NE(menu, nullptr);
    return *menu->GetComponentInChildren<CD_ReadScore>();
  }
  std::vector<CD_SaveScore*> Panels() { return scene->FindObjectsOfType<CD_SaveScore>(); }
  engine::Button* ButtonOf(CD_SaveScore& p, const char* name) {
    return p.gameObject().FindDeep(name)->GetComponent<engine::Button>();
  }
  // Parses each body handed to the transport, in sending order. Replies play no part, so failed
  // uploads are included.
  std::vector<nlohmann::json> Uploaded() {
    std::vector<nlohmann::json> out;
    for (auto& s : transport.sent) out.push_back(nlohmann::json::parse(s.body));
    return out;
  }
  static size_t Occurrences(const std::vector<std::string>& writes, const std::string& text) {
    size_t n = 0;
    for (auto& w : writes) n += w == text;
    return n;
  }
  engine::GameObject* menu = nullptr;
};

TEST_F(CadenceScores, PollsEveryFifthOfASecondWhileConnectedUntilEachScoreIsAnswered) {
  CD_ReadScore& reader = OpenMenu();
  Run(1);
  EXPECT_TRUE(Writes().empty());  // not connected: no poll, no timer
  // The timer must not build up while no device is connected, or a poll would be due the moment
  // one connects.
  EXPECT_FLOAT_EQ(reader.time_t, 0);
  Connect();
  // A quarter second holds exactly one poll of 0.2 s, so each request is expected once.
  Run(0.25);
  auto w = Writes();
  EXPECT_EQ(Occurrences(w, "24,39"), 1u);
  EXPECT_EQ(Occurrences(w, "24,42"), 1u);
  // An answer stops the poll for its own score only; the other one goes on being asked for.
  NotifyScore(39, 0, 0);
  Run(0.25);
  w = Writes();
  EXPECT_EQ(Occurrences(w, "24,39"), 0u);
  EXPECT_EQ(Occurrences(w, "24,42"), 1u);
  NotifyScore(42, 0, 500);  // a count of 0 is nothing stored, whatever the time
  Run(1);
  EXPECT_TRUE(Writes().empty());
  EXPECT_FALSE(reader.RideFlag);
  EXPECT_FALSE(reader.JumpFlag);
  EXPECT_TRUE(Panels().empty());
  // Both answered empty: a run or ride may now clear the device's score.
  EXPECT_TRUE(CD_ScoreLedger::IsSettled("Ride", Slot1().Address()));
  EXPECT_TRUE(CD_ScoreLedger::IsSettled("Jump", Slot1().Address()));
}

TEST_F(CadenceScores, StoredRideScoreIsShownAndSavedInSecondsThenClearedOnTheDevice) {
  Connect("Keyboard_Ride");
  // The stored id is what the upload must carry as userid.
  prefs.SetString("_id", "user-7");
  OpenMenu();
  NotifyScore(39, 10, 900);
  auto panels = Panels();
  ASSERT_EQ(panels.size(), 1u);
  CD_SaveScore& p = *panels[0];
  EXPECT_EQ(TextOf(p.gameObject(), "SportType"), "骑行运动");
  EXPECT_EQ(TextOf(p.gameObject(), "SportScore"), "10");
  EXPECT_EQ(TextOf(p.gameObject(), "SportLength"), "0.044");
  // 900 device units x 0.02341 s are 21.07 s, shown and uploaded as 21.
  EXPECT_EQ(TextOf(p.gameObject(), "SportTime"), "00:00:21");
  EXPECT_TRUE(log.Contains("SportTime:00:00:21"));
  EXPECT_EQ(PW_Score::sportType, "Keyboard_Ride");
  EXPECT_EQ(PW_Score::GameScore_sum, 44);
  Writes();
  // Holds the answer back so that the state between sending and reply can be checked.
  transport.holdReplies = true;
  ASSERT_TRUE(ButtonOf(p, "SaveButton")->Click());
  Tick();
  // Until the upload is answered the buttons are off and the device keeps its score.
  EXPECT_FALSE(ButtonOf(p, "SaveButton")->interactable);
  EXPECT_FALSE(ButtonOf(p, "DiscardButton")->interactable);
  // Calling the handlers directly gets past the disabled buttons. They must hold back by
  // themselves, otherwise the score would be uploaded twice or cleared before it is known to be
  // kept.
  p.OnExit();
  p.OnDiscard();
  EXPECT_FALSE(Has(Writes(), kRideZero));
  transport.Release();
  Run(0.1);
  auto up = Uploaded();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0]["sportTime"], 21);  // seconds: 900 x 0.02341 s, not 900 device units
  EXPECT_EQ(up[0]["sportData"], 10);
  EXPECT_EQ(up[0]["gameData"], 44);
  EXPECT_EQ(up[0]["userid"], "user-7");
  EXPECT_EQ(up[0]["sportType"], "Keyboard_Ride");
  EXPECT_EQ(up[0]["gameType"], "Ride");
  EXPECT_EQ(Occurrences(Writes(), kRideZero), 1u);
  EXPECT_TRUE(Panels().empty());
  EXPECT_EQ(PW_Score::SportCount_sum, 0);
  EXPECT_TRUE(log.Contains("onCloudCallBcak:"));
}

TEST_F(CadenceScores, BothScoresOpenTwoPanelsAndEachUploadsItsOwn) {
  Connect();
  OpenMenu();
  NotifyScore(42, 1250, 4271);
  NotifyScore(39, 10, 900);
  auto panels = Panels();
  ASSERT_EQ(panels.size(), 2u);
  // The order in which the scene lists the panels is not relied on, so each is picked by its sport
  // type.
  CD_SaveScore* run = panels[0]->sportType == "Jump" ? panels[0] : panels[1];
  CD_SaveScore* ride = run == panels[0] ? panels[1] : panels[0];
  EXPECT_EQ(TextOf(run->gameObject(), "SportType"), "跑跳运动");
  EXPECT_EQ(TextOf(run->gameObject(), "SportLength"), "1.000");
  // The ride panel set the shared tallies last; the run panel still sends its own score.
  run->OnExit();
  Run(0.1);
  ride->OnExit();
  Run(0.1);
  auto up = Uploaded();
  // The uploads come in the order the panels were left, run first, although the ride panel opened
  // last.
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0]["gameType"], "Jump");
  EXPECT_EQ(up[0]["sportType"], "Keyboard_Run");
  EXPECT_EQ(up[0]["sportData"], 1250);
  EXPECT_EQ(up[0]["gameData"], 1000);
  EXPECT_EQ(up[0]["sportTime"], 99);  // 4271 x 0.02341 = 99.98 s
  EXPECT_EQ(up[1]["gameType"], "Ride");
  EXPECT_EQ(up[1]["sportData"], 10);
  EXPECT_EQ(up[1]["gameData"], 44);
  auto w = Writes();
  EXPECT_EQ(Occurrences(w, kJumpZero), 1u);
  EXPECT_EQ(Occurrences(w, kRideZero), 1u);
  EXPECT_TRUE(Panels().empty());
}

TEST_F(CadenceScores, OneScoreIsOfferedOnce) {
  Connect();
  OpenMenu();
  NotifyScore(42, 20, 300);
  NotifyScore(42, 20, 300);  // a second poll's answer while the panel is open
  ASSERT_EQ(Panels().size(), 1u);
  // Discarding settles the score as well: the device is cleared once and nothing is uploaded.
  Panels()[0]->OnDiscard();
  Tick();
  EXPECT_TRUE(Panels().empty());
  EXPECT_EQ(Occurrences(Writes(), kJumpZero), 1u);
  NotifyScore(42, 20, 300);  // a late answer to an earlier poll: the score already dealt with
  EXPECT_TRUE(Panels().empty());
  EXPECT_TRUE(transport.sent.empty());  // discarding uploads nothing
  NotifyScore(42, 0, 0);                // the answer to the reset
  EXPECT_TRUE(Panels().empty());
  // A count of 21 differs from the settled 20, so it is taken as a new play and offered.
  NotifyScore(42, 21, 310);  // a new score is offered
  EXPECT_EQ(Panels().size(), 1u);
}

TEST_F(CadenceScores, FailedUploadKeepsTheRecordInTheOutbox) {
  Connect();
  OpenMenu();
  NotifyScore(42, 50, 1000);
  // The transport answers this upload with an error, so the record has to go to the outbox.
  transport.replies = {"Error"};
  ASSERT_EQ(Panels().size(), 1u);
  Panels()[0]->OnExit();
  Run(0.1);
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].reply, "Error");
  auto& outbox = UploadOutboxAgent::Ensure(*scene).Outbox();
  ASSERT_EQ(outbox.Size(), 1u);
  // Being saved is what allows the device's copy to be cleared, since the outbox then holds the
  // remaining record.
  EXPECT_TRUE(outbox.Saved());
  // Kept on disk: the device copy may go, and the user is told the play will be sent later.
  EXPECT_EQ(Occurrences(Writes(), kJumpZero), 1u);
  EXPECT_TRUE(Panels().empty());
  EXPECT_TRUE(log.Contains(UI_Language::UploadKeptForLater));
}

TEST_F(CadenceScores, ASavedOrDiscardedScoreLetsTheNextRunClearTheDevice) {
  Connect();
  OpenMenu();
  NotifyScore(42, 20, 300);
  Panels()[0]->OnDiscard();
  Tick();
  // Drops the clear caused by discarding, so the one counted at the end comes from starting the
  // run.
  Writes();
  menu->GetComponent<UIG_Cadence>()->OnSlectGmae("Run");
  Tick();
  ASSERT_EQ(Count<CD_RunMain>(), 1u);
  EXPECT_EQ(PW_Score::gameType, "Run");
  EXPECT_TRUE(scene->FindObjectOfType<CD_RunMain>()->ClearedStoredScore());
  EXPECT_EQ(Occurrences(Writes(), kJumpZero), 1u);
}

// A run started since the last score was dealt with: a score with the same count and time is a new play.
TEST_F(CadenceScores, ANewPlayWithTheSameScoreAsTheLastIsOfferedAndThenCleared) {
  Connect();
  OpenMenu();
  NotifyScore(42, 20, 300);
  Panels()[0]->OnDiscard();
  Tick();
  menu->GetComponent<UIG_Cadence>()->OnSlectGmae("Run");
  Tick();
  ASSERT_TRUE(scene->FindObjectOfType<CD_RunMain>()->ClearedStoredScore());
  scene->FindObjectOfType<CD_RunMain>()->gameObject().Destroy();
  Tick();
  Writes();
  OpenMenu();
  NotifyScore(42, 20, 300);
  ASSERT_EQ(Panels().size(), 1u) << "the same values from a new play";
  Panels()[0]->OnDiscard();
  Tick();
  EXPECT_EQ(Occurrences(Writes(), kJumpZero), 1u);
  menu->GetComponent<UIG_Cadence>()->OnSlectGmae("Run");
  Tick();
  ASSERT_EQ(Count<CD_RunMain>(), 1u);
  EXPECT_TRUE(scene->FindObjectOfType<CD_RunMain>()->ClearedStoredScore()) << "and the next run clears it";
}

TEST_F(CadenceScores, AScoreBelowZeroIsNeitherOfferedNorWiped) {
  Connect();
  CD_ReadScore& reader = OpenMenu();
  // One negative value is enough, whether it is the count, as here, or the time, as in the next
  // frame.
  NotifyScore(42, -1, 300);
  NotifyScore(39, 12, -5);
  EXPECT_TRUE(Panels().empty());
  EXPECT_FALSE(reader.JumpFlag);
  // The flag is down as after an empty answer, but the score stays unsettled, so a later run may
  // not clear it on the device.
  EXPECT_FALSE(CD_ScoreLedger::IsSettled("Jump", Slot1().Address()));
  EXPECT_FALSE(CD_ScoreLedger::IsSettled("Ride", Slot1().Address()));
  EXPECT_FALSE(Has(Writes(), kJumpZero));
  EXPECT_TRUE(log.Contains("is not a score"));
}

TEST_F(CadenceScores, ListenersFallSilentWhenTheMenuIsGone) {
  Connect();
  OpenMenu();
  menu->Destroy();
  Tick();
  // These answers arrive after the reader is destroyed. Its callbacks must be unset by then, or
  // they would run on an object that no longer exists.
  NotifyScore(42, 20, 300);
  NotifyScore(39, 20, 300);
  Tick();
  EXPECT_TRUE(Panels().empty());
  EXPECT_FALSE(Items1().d_JumpScore.receiveFun.IsSet());
  EXPECT_FALSE(Items1().d_RiderScore.receiveFun.IsSet());
}

TEST_F(CadenceScores, MenuWithoutADeviceAsksForOneAndStays) {
  OpenMenu();
  auto& m = *menu->GetComponent<UIG_Cadence>();
  // Without a device the choice opens the connection prompt and no run. The menu stays underneath
  // with its reader, so polling can begin once a device connects.
  m.OnSlectGmae("Run");
  Tick();
  EXPECT_EQ(Count<CD_RunMain>(), 0u);
  EXPECT_EQ(Count<UI_Ble>(), 1u) << "the connect-a-device prompt is laid over the menu";
  EXPECT_NE(menu->GetComponentInChildren<CD_ReadScore>(), nullptr);
}

}  // namespace
