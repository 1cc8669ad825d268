#include "app/framework/score/PlayRecorder.h"

#include <gtest/gtest.h>

#include "app/framework/score/FBUI_GameRun.h"
#include "app/framework/score/GameHooks.h"
#include "app/framework/score/PanelTestWorld.h"
#include "app/framework/score/PlayUpload.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/history/MemoryPlayHistory.h"
#include "app/records/FixedCalendar.h"
#include "app/upload/UploadOutboxAgent.h"

namespace {

class RunGame : public engine::Component, public EndableGame {
 public:
  void OnEndGame() override {}
};

// 2027-01-01 23:30:00 UTC, 00:30 on 2 January in Berlin.
const RecordsCalendar::Ms kNow{std::chrono::milliseconds{1798846200000}};

class PlayRecorderTest : public PanelTestWorld {
 protected:
  void SetUp() override {
    PanelTestWorld::SetUp();
    Serve();
  }
  void Serve() {
    scene->services().Set<history::PlayHistory>(&history);
    scene->services().Set<RecordsCalendar>(&calendar);
  }
  // One game run with its in-game display for `seconds`, moves and score rising each second.
  void PlayRun(int seconds, int movesPerSecond) {
    engine::GameObject& main = scene->CreateObject("Game");
    main.AddComponent<RunGame>();
    engine::GameObject& obj = score::AddScoreDisplayObject(main);
    score::LayoutScoreDisplay(obj, obj.AddComponent<FBUI_GameRun>());
    for (int s = 0; s < seconds; ++s) {
      PW_Score::SportCount += movesPerSecond;
      PW_Score::GameScore += 1;
      Run(1.0, 0.02);
    }
    main.Destroy();
    Run(0.02);
  }
  void HeartRate(int bpm) {
    StandardSensor& s = BleDeviceControll::GetInstance().decice_2.sensor;
    if (!s.Active()) s.Reset(sensors::SensorKind::HeartRate);
    const uint8_t frame[] = {0x00, static_cast<uint8_t>(bpm)};
    s.Feed(frame, 0);
  }

  history::MemoryPlayHistory history;
  FixedCalendar calendar{"Europe/Berlin", kNow};
};

}  // namespace

TEST_F(PlayRecorderTest, AGamesRunsAreKeptAsOnePlayWithALapEachUnderTheUploadsClientId) {
  ScriptSlot(1, "Stepper", 0);
  HeartRate(101);
  PlayRun(5, 2);
  // The end panel restarts the game: the tallies are summed, the run's count starts over.
  PW_Score::AddSum();
  PW_Score::InitOne();
  HeartRate(140);
  PlayRun(3, 1);
  PW_Score::AddSum();
  OpenPanel().OnExit();
  Run(0.05);
  ASSERT_EQ(transport.sent.size(), 1u);
  const auto body = nlohmann::json::parse(transport.sent[0].body);
  const auto play = history.Find(body["clientId"].get<std::string>());
  ASSERT_TRUE(play) << "the play is in this computer's history under the upload's client id";
  EXPECT_EQ(play->sportType, "Stepper");
  EXPECT_EQ(play->gameType, "PlaneWar");
  EXPECT_EQ(play->sportData, body["sportData"].get<int>());
  EXPECT_EQ(play->sportTime, body["sportTime"].get<int>());
  EXPECT_EQ(play->startMs, kNow.time_since_epoch().count());
  EXPECT_EQ(play->utcOffsetSeconds, 3600);
  ASSERT_EQ(play->laps.size(), 2u);
  EXPECT_EQ(play->laps[0], (history::Lap{0, 5}));
  EXPECT_EQ(play->laps[1], (history::Lap{5, 3}));
  ASSERT_EQ(play->series.size(), 8u);
  // Moves only grow across the runs: 2 .. 10 in the first, then 10 + 1, 2, 3.
  const int moves[] = {2, 4, 6, 8, 10, 11, 12, 13};
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(play->series[s].second, s);
    EXPECT_EQ(play->series[s].moves, moves[s]) << s;
    EXPECT_EQ(play->series[s].heartRate, s < 5 ? 101 : 140) << s;
    EXPECT_EQ(play->series[s].score, s < 5 ? s + 1 : s - 4 + 5) << s;
    EXPECT_EQ(play->series[s].cadence, history::kNone);
  }
  EXPECT_EQ(play->maxHeartRate, 140);
  // The upload carries the heart rate beside its eight members, before the client id.
  const auto ordered = nlohmann::ordered_json::parse(transport.sent[0].body);
  std::vector<std::string> keys;
  for (auto& [k, v] : ordered.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "userid", "sportType", "gameType", "gameData", "sportData",
                                            "sportTime", "createTime", "avgHeartRate", "maxHeartRate", "clientId"}));
  EXPECT_EQ(body["avgHeartRate"], play->avgHeartRate);
  EXPECT_EQ(body["maxHeartRate"], 140);
  // The recorder starts over for the next play.
  EXPECT_FALSE(PlayRecorder::Ensure(*scene).Playing());
}

TEST_F(PlayRecorderTest, APlayLeftWithoutAnUploadIsNotAddedToTheNext) {
  PlayRun(4, 1);
  // Back to the menu, which clears the tallies: nothing was uploaded.
  PW_Score::InitAll();
  PlayRun(2, 3);
  PW_Score::AddSum();
  OpenPanel().OnExit();
  Run(0.05);
  const auto plays = history.Between(0, INT64_MAX);
  ASSERT_EQ(plays.size(), 1u);
  // No heart-rate sensor: the upload has no heart-rate members.
  const auto body = nlohmann::json::parse(transport.sent[0].body);
  EXPECT_FALSE(body.contains("avgHeartRate"));
  EXPECT_FALSE(body.contains("maxHeartRate"));
  EXPECT_EQ(plays[0].series.size(), 2u);
  EXPECT_TRUE(plays[0].laps.empty()) << "a single run is the whole play";
}

TEST_F(PlayRecorderTest, CadenceComesFromTheMovesOfTheLastSeconds) {
  PlayRecorder& r = PlayRecorder::Ensure(*scene);
  r.BeginRun(true);
  PlayRecorder::Reading x;
  x.cadenceFromMoves = true;
  for (int s = 0; s < 15; ++s) {
    x.moves = s * 2;  // two revolutions a second: 120 a minute
    x.distance = s * 4.0;
    r.Feed(1.0, x);
  }
  ASSERT_EQ(r.Series().size(), 15u);
  EXPECT_EQ(r.Series()[0].cadence, 0) << "the first second has nothing before it";
  EXPECT_EQ(r.Series()[14].cadence, 120);
  EXPECT_DOUBLE_EQ(r.Series()[14].distance, 56.0);
  // A standing clock takes no samples.
  r.Feed(0, x);
  r.Feed(0.5, x);
  EXPECT_EQ(r.Series().size(), 15u);
  r.Feed(0.5, x);
  EXPECT_EQ(r.Series().size(), 16u);
}

TEST_F(PlayRecorderTest, WithoutAHistoryThePlayIsStillUploaded) {
  MakeSceneAgain();  // no history service in this scene
  PlayRun(2, 1);
  PW_Score::AddSum();
  OpenPanel().OnExit();
  Run(0.05);
  EXPECT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(history.Size(), 0u);
}

TEST_F(PlayRecorderTest, APlayClosedMidWayIsKeptWithItsSecondsAndMarkedSo) {
  ScriptSlot(1, "Stepper", 0);
  HeartRate(110);
  engine::GameObject& main = scene->CreateObject("Game");
  main.AddComponent<RunGame>();
  engine::GameObject& obj = score::AddScoreDisplayObject(main);
  score::LayoutScoreDisplay(obj, obj.AddComponent<FBUI_GameRun>());
  for (int s = 0; s < 3; ++s) {
    PW_Score::SportCount += 4;
    Run(1.0, 0.02);
  }
  // The window closes with the game running.
  score::KeepPlaysOnQuit(*scene);
  const auto plays = history.Between(0, INT64_MAX);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_TRUE(plays[0].closedEarly);
  ASSERT_EQ(plays[0].series.size(), 3u);
  EXPECT_EQ(plays[0].series[2].moves, 12);
  EXPECT_EQ(plays[0].maxHeartRate, 110);
  const auto& kept = UploadOutboxAgent::Ensure(*scene).Outbox().Entries();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].clientId, plays[0].clientId) << "the same play in the outbox and on this computer";
  EXPECT_EQ(kept[0].body["maxHeartRate"], 110);
}
