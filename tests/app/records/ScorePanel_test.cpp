// The records screen on a scripted backend: the query it sends, the reply it shows, replies matched to the
// query that asked, junk and failures that keep what was shown, and what it says when it cannot ask.
#include <gtest/gtest.h>

#include "app/device/BleDeviceControll.h"
#include "app/records/ScorePanelSupport.h"

using recordstest::PanelScene;
using recordstest::Utc;

namespace {


TEST(ScorePanel, OpensOnThisWeeksTimeAndSendsOneQuery) {
  PanelScene s;
  s.Open();
  ASSERT_EQ(s.http.Sent().size(), 1u);
  EXPECT_EQ(s.http.Sent()[0].url, "http://127.0.0.1:9/gameGetSportData");
  const auto body = s.Body(0);
  EXPECT_EQ(body["userid"], "user-1");
  EXPECT_EQ(body["sportType"], "Stepper");
  EXPECT_EQ(body["timeRange"], "week");
  EXPECT_EQ(body["startTime"], Utc("2024-03-03 23:00:00.000"));
  EXPECT_EQ(body["endTime"], Utc("2024-03-10 22:59:59.999"));
  EXPECT_EQ(s.panel->PeriodText(), "Mar 4 ~ Mar 10");
  EXPECT_EQ(s.panel->Status(), UI_Language::RecordsLoading);
  EXPECT_EQ(s.panel->Source(), ScorePanel::SportSource::StoredMode);
  EXPECT_EQ(s.root->Find("ScorePanel/Device")->GetComponent<engine::Text>()->text, "device: stepper (last connected)");
  // The chosen buttons are marked.
  EXPECT_FLOAT_EQ(s.root->Find("ScorePanel/TimeRange/week")->GetComponent<engine::Image>()->color.r, 0.5f);
  EXPECT_FLOAT_EQ(s.root->Find("ScorePanel/TimeRange/month")->GetComponent<engine::Image>()->color.r, 1);
  EXPECT_FLOAT_EQ(s.root->Find("ScorePanel/DataType/sportTime")->GetComponent<engine::Image>()->color.r, 0.5f);
}

TEST(ScorePanel, ThirtyMinutesOnTwoDaysShowsSixtyMinutesAndThirtyPerDay) {
  PanelScene s;
  s.Open();
  // Monday 00:30 local (Sunday 23:30 UTC) and Wednesday: Monday's bar is the first.
  s.Reply(PanelScene::Records({{"2024-03-03 23:30:00.000", 1800}, {"2024-03-06 10:00:00.000", 1800}}));
  // Two records of 1800 s make 3600 s, or 60 minutes, over two active days: 30 per day. The counts
  // add to 20 + 20 = 40, and the mean score is (5 + 5) / 2 = 5.
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:60.00m");
  EXPECT_EQ(s.panel->MeanText("sportTime"), "time:30.00m/D");
  EXPECT_EQ(s.panel->SumText("sportData"), "sport:40.0");
  EXPECT_EQ(s.panel->MeanText("gameData"), "score:5.0/D");
  ASSERT_EQ(s.ladder->Values().size(), 7u);
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 30);
  EXPECT_FLOAT_EQ(s.ladder->Values()[2], 30);
  // The grid has three lines, so a tallest bar of 30 minutes needs a step of 10.
  EXPECT_FLOAT_EQ(s.ladder->Step(), 10);
  EXPECT_EQ(s.ladder->chart->highlighted, 2) << "today, Wednesday";
  EXPECT_EQ(s.panel->Status(), "");
  EXPECT_EQ(s.ladder->Notice->text, "");
  // Another value kind redraws without a query.
  s.Click("ScorePanel/DataType/sportData");
  EXPECT_EQ(s.http.Sent().size(), 1u);
  EXPECT_EQ(s.ladder->Unit(), "");
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 20);
}

TEST(ScorePanel, ALateWeekReplyDoesNotLandInTheYearChart) {
  PanelScene s;
  s.Open();
  s.Click("ScorePanel/TimeRange/year");
  ASSERT_EQ(s.http.Sent().size(), 2u);
  EXPECT_EQ(s.Body(1)["timeRange"], "year");
  // The scripted client answers the oldest request first, so this body goes to the week query
  // although the screen has already moved on to the year.
  s.Reply(PanelScene::Records({{"2024-03-05 10:00:00.000", 600}}));  // the week's, late
  EXPECT_EQ(s.panel->Status(), UI_Language::RecordsLoading) << "still waiting for the year";
  EXPECT_EQ(s.root->Find("ScorePanel")->GetComponent<ScoreGetCloudData>()->StaleReplies(), 1);
  EXPECT_NE(s.ladder->Values().size(), 7u);
  // In the year view the bars are months in hours: 7200 s in March is 2 at index 2, and 3600 s in
  // January is 1 at index 0. The sum is 3 hours, and the mean over the two active months is 1.5.
  s.Reply(PanelScene::Records({{"2024-03-05 10:00:00.000", 7200}, {"2024-01-20 10:00:00.000", 3600}}));
  ASSERT_EQ(s.ladder->Values().size(), 12u);
  EXPECT_FLOAT_EQ(s.ladder->Values()[2], 2);
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 1);
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:3.0h");
  EXPECT_EQ(s.panel->MeanText("sportTime"), "time:1.5h/M");
  EXPECT_EQ(s.panel->PeriodText(), "2024");
}

TEST(ScorePanel, JunkFailuresAndRefusalsKeepWhatWasShownAndSaySo) {
  const struct {
    const char* what;
    std::optional<platform::HttpResponse> reply;
    std::function<std::string()> status;  // read once the language is chosen; empty for a network failure
  } cases[] = {
      {"not JSON", platform::FakeHttpClient::Ok("<html>oops</html>"), [] { return UI_Language::RecordsBadReply; }},
      {"a JSON array", platform::FakeHttpClient::Ok("[1,2]"), [] { return UI_Language::RecordsBadReply; }},
      {"network failure", platform::FakeHttpClient::Unreachable(), [] { return std::string(); }},
      {"server error", platform::FakeHttpClient::Status(500, "{}"), [] { return std::string(); }},
      {"refused query", platform::FakeHttpClient::Ok(R"({"affectedDocs":0,"data":[],"state":"get_fail"})"),
       [] { return UI_Language::RecordsServerFailed + " — " + UI_Language::RecordsKeptPrevious; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PanelScene s;
    s.Open();
    s.Reply(PanelScene::Records({{"2024-03-05 10:00:00.000", 1800}}));
    // A good reply comes first, so there is something on screen for the bad one to spoil.
    const auto values = s.ladder->Values();
    // Moves to the next week and so sends a second query; the bad reply answers that one while the
    // bars still belong to the first week.
    s.Click("ScorePanel/TimeSlect/Next");
    // Goes straight to the client, because the Reply helper wraps its text in an Ok response and
    // cannot deliver a failure or a status of 500.
    ASSERT_TRUE(s.http.Reply(*c.reply));
    s.scene->Tick(0.016);
    EXPECT_EQ(s.ladder->Values(), values);
    EXPECT_EQ(s.panel->SumText("sportTime"), "time:30.00m");
    // For network failures the status line may hold more than the standard message, so the test
    // looks for that message inside it.
    if (!c.status().empty()) EXPECT_EQ(s.panel->Status(), c.status());
    else EXPECT_NE(s.panel->Status().find(UI_Language::The_network_request_fails), std::string::npos) << s.panel->Status();
  }
}

TEST(ScorePanel, NotLoggedInClearsTheChartAndSaysWhy) {
  PanelScene s;
  s.Open();
  s.Reply(PanelScene::Records({{"2024-03-05 10:00:00.000", 1800}}));
  // The user id is read again for each query, so clearing it after the screen has opened is enough
  // to stop the next one.
  s.prefs.SetString("_id", "");
  s.Click("ScorePanel/TimeRange/month");
  EXPECT_EQ(s.http.Sent().size(), 1u) << "nothing sent";
  // A failed reply keeps the old bars, but a missing login empties the chart, and the sum shows a
  // dash rather than zero.
  EXPECT_TRUE(s.ladder->Values().empty());
  EXPECT_TRUE(s.ladder->chart->values.empty());
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:-");
  EXPECT_EQ(s.panel->Status(), UI_Language::RecordsNotLoggedIn);
  EXPECT_EQ(s.ladder->Notice->text, UI_Language::RecordsNotLoggedIn) << "the empty chart says why";
  EXPECT_EQ(s.panel->PeriodText(), "Mar 2024") << "the title still follows the buttons";
}

TEST(ScorePanel, WithoutAnyModeItAsksForADeviceAndQueriesOnceSlotOneReports) {
  PanelScene s;
  // Must be emptied before Open; with no live mode either, the panel has no sport type to ask for.
  s.prefs.SetString("gameMode", "");
  s.Open();
  EXPECT_TRUE(s.http.Sent().empty());
  EXPECT_EQ(s.panel->Status(), UI_Language::RecordsConnectDevice);
  EXPECT_TRUE(s.ladder->Values().empty());
  // The panel watches slot one while it waits: a single tick after the mode appears sends the
  // query, with no click.
  BleDeviceControll::GetInstance().data_mode_1.d_GameMode.gameMode = "HandGrip";
  s.scene->Tick(0.016);
  ASSERT_EQ(s.http.Sent().size(), 1u);
  EXPECT_EQ(s.Body(0)["sportType"], "HandGrip");
  EXPECT_EQ(s.panel->Source(), ScorePanel::SportSource::LiveDevice);
  EXPECT_EQ(s.panel->Status(), UI_Language::RecordsLoading);
}

TEST(ScorePanel, TheLiveModeOfSlotOneWinsOverTheStoredOne) {
  PanelScene s;
  BleDeviceControll::GetInstance().data_mode_1.d_GameMode.gameMode = "JumpJump";
  s.Open();
  ASSERT_EQ(s.http.Sent().size(), 1u);
  EXPECT_EQ(s.Body(0)["sportType"], "JumpJump");
  EXPECT_EQ(s.root->Find("ScorePanel/Device")->GetComponent<engine::Text>()->text, "device: jump");
}

TEST(ScorePanel, StepsThroughPeriodsAndAChangeOfKindReturnsToNow) {
  PanelScene s;
  s.Open();
  // Two steps back from the week of 4 March lead to 19 February. The month button then shows
  // March, the current month, and not the February that was on screen.
  s.Click("ScorePanel/TimeSlect/Previous");
  s.Click("ScorePanel/TimeSlect/Previous");
  EXPECT_EQ(s.panel->PeriodText(), "Feb 19 ~ Feb 25");
  s.Click("ScorePanel/TimeRange/month");
  EXPECT_EQ(s.panel->PeriodText(), "Mar 2024");
  s.Click("ScorePanel/TimeSlect/Next");
  EXPECT_EQ(s.panel->PeriodText(), "Apr 2024");
  const auto last = s.Body(s.http.Sent().size() - 1);
  EXPECT_EQ(last["timeRange"], "month");
  // Berlin goes over to summer time on 31 March 2024, so April starts two hours ahead of UTC, at
  // 22:00 the evening before, where the March week started at 23:00.
  EXPECT_EQ(last["startTime"], Utc("2024-03-31 22:00:00.000"));
  EXPECT_EQ(last["endTime"], Utc("2024-04-30 21:59:59.999"));
}

TEST(ScorePanel, RecordsOutsideThePeriodAskedForAreLeftOut) {
  PanelScene s;
  s.Open();
  // Both days are Tuesdays, so grouping by weekday alone would put them in one bar and give 110
  // minutes. The February record must be dropped by its date, which leaves 600 s, or 10 minutes.
  s.Reply(PanelScene::Records({{"2024-03-05 10:00:00.000", 600}, {"2024-02-27 10:00:00.000", 6000}}));
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:10.00m");
  EXPECT_TRUE(s.log.Contains("outside the period"));
}

TEST(ScorePanel, AnEmptyPeriodSaysSo) {
  PanelScene s;
  s.Open();
  // An answered but empty period gives seven zero bars and totals of 0.00, unlike a missing login,
  // which leaves no bars and a dash.
  s.Reply(PanelScene::Records({}));
  EXPECT_EQ(s.panel->Status(), UI_Language::RecordsNoData);
  EXPECT_EQ(s.ladder->Notice->text, UI_Language::RecordsNoData);
  EXPECT_EQ(s.ladder->Values(), std::vector<float>(7, 0.f));
  EXPECT_EQ(s.panel->SumText("sportTime"), "time:0.00m");
  EXPECT_EQ(s.panel->MeanText("sportTime"), "time:0.00m/D");
}

TEST(ScorePanel, ExitDestroysTheWholeScreen) {
  PanelScene s;
  s.Open();
  s.Click("ScorePanel/Header/Exit");
  // Looks the screen up by name, because the root and panel pointers in the struct no longer point
  // at living objects.
  EXPECT_EQ(s.scene->FindObject("UI_Score"), nullptr);
}

}  // namespace
