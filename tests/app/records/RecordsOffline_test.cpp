// The records screen from this computer's history: with no log-in, with a backend that fails, and beside the
// backend's records, where a play in both counts once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/history/FitWriter.h"
#include "app/history/MemoryPlayHistory.h"
#include "app/records/RecordsExport.h"
#include "engine/RecordingShell.h"
#include "engine/ui/ProgressBar.h"
#include "app/records/RecordsMerge.h"
#include "app/records/ScorePanelSupport.h"

using recordstest::PanelScene;
using recordstest::Utc;

namespace {

// A stepper play of this computer that ended at `endUtc`.
history::Play LocalPlay(const std::string& id, const std::string& endUtc, int seconds, int moves = 20) {
  history::Play p;
  p.clientId = id;
  p.userid = "user-1";
  p.sportType = "Stepper";
  p.gameType = "PlaneWar";
  p.gameData = 5;
  p.sportData = moves;
  p.sportTime = seconds;
  p.startMs = Utc(endUtc) - int64_t{seconds} * 1000;
  return p;
}

nlohmann::json BackendRecord(const std::string& createUtc, int seconds, const std::string& clientId = "") {
  nlohmann::json r = {{"_id", "r"},         {"userid", "user-1"}, {"sportType", "Stepper"},
                      {"gameType", "PlaneWar"}, {"gameData", 5},      {"sportData", 20},
                      {"sportTime", seconds},   {"createTime", Utc(createUtc)}};
  if (!clientId.empty()) r["clientId"] = clientId;
  return r;
}

std::string Reply(const std::vector<nlohmann::json>& records) {
  return nlohmann::json{{"affectedDocs", records.size()}, {"data", records}}.dump();
}

struct OfflineScene : PanelScene {
  OfflineScene() { scene->services().Set<history::PlayHistory>(&history); }
  history::MemoryPlayHistory history;
};

}  // namespace

TEST(RecordsOffline, WithoutALogInTheScreenShowsThisComputersPlaysAndSaysSo) {
  OfflineScene s;
  s.prefs.SetString("_id", "");
  s.history.Add(LocalPlay("a", "2024-03-04 10:00:00.000", 600));
  s.history.Add(LocalPlay("b", "2024-03-06 10:00:00.000", 1200));
  s.history.Add(LocalPlay("last-week", "2024-02-28 10:00:00.000", 900));
  auto other = LocalPlay("grip", "2024-03-05 10:00:00.000", 300);
  other.sportType = "HandGrip";
  s.history.Add(other);
  s.Open();
  EXPECT_TRUE(s.http.Sent().empty()) << "nothing is asked of a backend without a log-in";
  EXPECT_EQ(s.panel->Status(), "This computer's plays (not logged in)");
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:30.00m");
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 10);
  EXPECT_FLOAT_EQ(s.ladder->Values()[2], 20);
  // The week before has its own play.
  s.Click("ScorePanel/TimeSlect/Previous");
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:15.00m");
}

TEST(RecordsOffline, WithoutALogInOrPlaysItStillAsksToLogIn) {
  OfflineScene s;
  s.prefs.SetString("_id", "");
  s.Open();
  EXPECT_EQ(s.panel->Status(), UI_Language::RecordsNotLoggedIn);
}

TEST(RecordsOffline, APlayInBothCountsOnceAndOnesNotUploadedAreAdded) {
  OfflineScene s;
  s.history.Add(LocalPlay("sent", "2024-03-04 10:00:00.000", 600));
  s.history.Add(LocalPlay("waiting", "2024-03-05 10:00:00.000", 300));
  s.Open();
  // The backend's createTime is a moment later than the play's end; its client id says which play it is.
  s.Reply(Reply({BackendRecord("2024-03-04 10:00:01.500", 600, "sent"), BackendRecord("2024-03-06 10:00:00.000", 60)}));
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:16.00m");
  EXPECT_EQ(s.panel->Status(), "This computer's plays not on the server yet: 1");
}

TEST(RecordsOffline, AnOldBackendWithoutClientIdsIsMatchedByMembersAndTime) {
  OfflineScene s;
  s.history.Add(LocalPlay("p1", "2024-03-04 10:00:00.000", 600));
  s.Open();
  s.Reply(Reply({BackendRecord("2024-03-04 10:00:03.000", 600)}));
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:10.00m");
  EXPECT_EQ(s.panel->Status(), "");
}

TEST(RecordsOffline, AFailingBackendShowsThisComputersPlaysInstead) {
  OfflineScene s;
  s.history.Add(LocalPlay("p1", "2024-03-04 10:00:00.000", 600));
  s.Open();
  ASSERT_TRUE(s.http.Reply(platform::FakeHttpClient::Unreachable()));
  s.scene->Tick(0.016);
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:10.00m");
  EXPECT_NE(s.panel->Status().find("showing this computer's plays"), std::string::npos) << s.panel->Status();
}

struct MergeCase {
  const char* name;
  std::vector<CloudSportData> backend;
  size_t records, localOnly;
};

TEST(RecordsMerge, EachPlayCountsOnce) {
  const auto local = LocalPlay("id-1", "2024-03-04 10:00:00.000", 600);
  const int64_t end = local.EndMs();
  auto rec = [&](int64_t created, int seconds, std::optional<std::string> id) {
    CloudSportData r{"x", "user-1", "Stepper", "PlaneWar", 5, 20, seconds, created};
    r.clientId = id;
    return r;
  };
  const MergeCase cases[] = {
      {"same client id, far in time", {rec(end + 3'600'000, 600, "id-1")}, 1, 0},
      {"another play's client id", {rec(end, 600, "id-2")}, 2, 1},
      {"no client id, same members, 9 s later", {rec(end + 9'000, 600, std::nullopt)}, 1, 0},
      {"no client id, 11 s later", {rec(end + 11'000, 600, std::nullopt)}, 2, 1},
      {"no client id, other time played", {rec(end, 601, std::nullopt)}, 2, 1},
      {"two alike: only one is this play", {rec(end, 600, std::nullopt), rec(end + 1, 600, std::nullopt)}, 2, 0},
      {"nothing from the backend", {}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = records::MergeWithLocal(c.backend, {local});
    EXPECT_EQ(m.records.size(), c.records);
    EXPECT_EQ(m.localOnly, c.localOnly);
  }
  const auto added = records::MergeWithLocal({}, {local}).records.at(0);
  EXPECT_EQ(added.createTime, end);
  EXPECT_EQ(added.clientId, "id-1");
}

namespace {

struct ExportScene : OfflineScene {
  ExportScene() {
    prefs.SetString("_id", "");
    for (int i = 0; i < 3; ++i) {
      auto p = LocalPlay("e" + std::to_string(i), "2024-03-0" + std::to_string(4 + i) + " 10:00:00.000", 120);
      for (int s = 0; s < 120; ++s) p.series.push_back({s, s, s, 70, 130, s * 3.0});
      p.Summarise();
      history.Add(p);
    }
    dir = std::filesystem::temp_directory_path() / ("bx-records-export-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Open();
    Click("ScorePanel/Header/Export");
    exporter = root->Find("RecordsExport")->GetComponent<RecordsExport>();
  }
  ~ExportScene() { std::filesystem::remove_all(dir); }
  engine::RecordingShell& Shell() { return dynamic_cast<engine::RecordingShell&>(scene->shell()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Tick(0.016);
  }
  std::filesystem::path dir;
  RecordsExport* exporter = nullptr;
};

}  // namespace

TEST(RecordsExportPanel, AllPlaysOfThePeriodGoToTheChosenFolderOneAFrame) {
  ExportScene s;
  ASSERT_NE(s.exporter, nullptr);
  EXPECT_EQ(s.exporter->Plays().size(), 3u);
  EXPECT_EQ(s.root->Find("RecordsExport/Card/All/Text")->GetComponent<engine::Text>()->text, "All plays of this period: 3");
  s.Click("RecordsExport/Card/Formats/CSV");
  EXPECT_EQ(s.exporter->Format(), history::ExportFormat::Csv);
  s.Shell().savePathAnswer = s.dir.string();
  s.Click("RecordsExport/Card/All");
  ASSERT_EQ(s.Shell().saveRequests.size(), 1u);
  EXPECT_TRUE(s.Shell().saveRequests[0].folder);
  EXPECT_EQ(s.Shell().saveRequests[0].title, "Export this computer's plays");
  EXPECT_TRUE(s.exporter->Busy());
  s.Frames(10);
  EXPECT_FALSE(s.exporter->Busy());
  EXPECT_EQ(s.exporter->Status(), "Exported 3 — " + s.dir.string());
  size_t files = 0;
  for (auto& f : std::filesystem::directory_iterator(s.dir)) files += f.path().extension() == ".csv";
  EXPECT_EQ(files, 4u) << "three tables of seconds and plays.csv";
  EXPECT_FLOAT_EQ(s.root->Find("RecordsExport/Card/Progress")->GetComponent<engine::ProgressBar>()->value, 1);
}

TEST(RecordsExportPanel, OnePlayGoesToTheFileNamedInTheDialog) {
  ExportScene s;
  const auto target = s.dir / "mine.fit";
  s.Shell().savePathAnswer = target.string();
  s.Click("RecordsExport/Card/Play1");
  ASSERT_EQ(s.Shell().saveRequests.size(), 1u);
  EXPECT_FALSE(s.Shell().saveRequests[0].folder);
  EXPECT_EQ(s.Shell().saveRequests[0].suggestedName, history::ExportBaseName(*s.history.Find("e1")) + ".fit");
  EXPECT_EQ(history::EncodeFit(*s.history.Find("e1")).size(), std::filesystem::file_size(target));
  EXPECT_EQ(s.exporter->Status(), "Exported 1 — " + target.string());
}

TEST(RecordsExportPanel, ACancelledDialogWritesNothingAndThePanelStaysUsable) {
  ExportScene s;
  s.Shell().savePathAnswer = "";
  s.Click("RecordsExport/Card/All");
  EXPECT_FALSE(s.exporter->Busy());
  EXPECT_TRUE(std::filesystem::is_empty(s.dir));
  s.Click("RecordsExport/Card/Close");
  EXPECT_EQ(s.root->Find("RecordsExport"), nullptr);
}
