// The outbox shared by two processes (two windows, the runner), a large outbox, and records sent again from
// the dead-letter file. Each "process" is a scene of its own with its own outbox object on the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <random>
#include <sstream>

#include "app/framework/Settings.h"
#include "app/upload/UploadOutbox.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace fs = std::filesystem;

namespace upload_outbox_shared_test {

// Holds every post until the test answers it.
class HeldTransport : public UploadTransport {
 public:
  struct Held {
    std::string body;
    Done done;
  };
  std::vector<Held> held;
  engine::Routine Post(std::string, std::string body, Done done) override {
    held.push_back({body, std::move(done)});
    co_await engine::NextFrame();
  }
  void Answer(size_t i, const std::string& reply) {
    auto d = std::move(held.at(i).done);
    if (d) d(reply);
  }
};

// Answers every post after one frame.
class QuickTransport : public UploadTransport {
 public:
  std::string reply = "{}";
  size_t posts = 0;
  engine::Routine Post(std::string, std::string, Done done) override {
    ++posts;
    co_await engine::NextFrame();
    if (done) done(reply);
  }
};

nlohmann::ordered_json Record(int score) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["userid"] = "u1";
  j["gameData"] = score;
  return j;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OutboxShared : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Capture();
    dir = fs::temp_directory_path() / ("bx-outbox-shared-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    file = dir / "outbox.json";
    settings.Set("outboxFile", file.string());
  }
  void TearDown() override {
    one.reset();
    two.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::unique_ptr<engine::Scene> Window(UploadTransport& transport) {
    auto s = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
    s->services().Set<Settings>(&settings);
    s->services().Set<UploadTransport>(&transport);
    UploadOutboxAgent::Ensure(*s);
    s->Tick(0.01);
    return s;
  }
  static UploadOutboxAgent& AgentOf(engine::Scene& s) { return UploadOutboxAgent::Ensure(s); }

  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  fs::path dir, file;
  std::unique_ptr<engine::Scene> one, two;
};


// Both processes fail the same record once: the file counts two failures, not the larger of the two.
TEST_F(OutboxShared, TheBackoffCountIsMergedAcrossProcesses) {
  UploadOutbox a(log, file), b(log, file);
  const std::string id = a.Add("/gameAddSportData", Record(1));
  b.Reload();
  a.CountFailure(id, true);
  b.CountFailure(id, false);
  UploadOutbox after(log, file);
  ASSERT_EQ(after.Size(), 1u);
  EXPECT_EQ(after.Entries()[0].attempts, 2);
  EXPECT_EQ(after.Entries()[0].refusals, 1);
  a.Reload();
  EXPECT_EQ(a.Find(id)->attempts, 2);
}

// Window one's send of a play is still on its way when window two delivers it from the shared outbox; window
// one's late failure must not call it refused.
TEST_F(OutboxShared, APlayTheOtherProcessDeliveredIsReportedAsSentNotAsRefused) {
  HeldTransport held;
  QuickTransport quick;
  one = Window(held);
  engine::GameObject& panel = one->CreateObject("Panel");
  auto& owner = panel.AddComponent<engine::Component>();
  std::string seen;
  const std::string id = AgentOf(*one).Submit(owner, "/gameAddSportData", Record(5), [&](const std::string& r) { seen = r; });
  one->Tick(0.01);
  ASSERT_EQ(held.held.size(), 1u);
  two = Window(quick);
  for (int i = 0; i < 5; ++i) two->Tick(0.01);
  EXPECT_EQ(quick.posts, 1u);
  EXPECT_EQ(AgentOf(*two).Outbox().Size(), 0u);
  held.Answer(0, "Error");
  EXPECT_EQ(seen, "Error");
  EXPECT_EQ(AgentOf(*one).Outbox().FateOf(id), UploadOutbox::Fate::DeliveredElsewhere);
  EXPECT_FALSE(fs::exists(AgentOf(*one).Outbox().DeadLetterFile()));
  EXPECT_FALSE(log.Contains("set aside"));
}

// Both windows send the same play and both hear "add_fail": it is set aside once, and the second window says
// it was refused (set aside elsewhere), not delivered.
TEST_F(OutboxShared, APlayRefusedInBothProcessesIsSetAsideOnce) {
  HeldTransport a, b;
  one = Window(a);
  two = Window(b);
  const std::string id = AgentOf(*one).Outbox().Add("/gameAddSportData", Record(9));
  AgentOf(*two).Outbox().Reload();
  auto& ownerOne = one->CreateObject("P1").AddComponent<engine::Component>();
  auto& ownerTwo = two->CreateObject("P2").AddComponent<engine::Component>();
  ASSERT_TRUE(AgentOf(*one).SendFrom(ownerOne, id, nullptr));
  ASSERT_TRUE(AgentOf(*two).SendFrom(ownerTwo, id, nullptr));
  one->Tick(0.01);
  two->Tick(0.01);
  ASSERT_FALSE(a.held.empty());
  ASSERT_FALSE(b.held.empty());
  a.Answer(0, R"({"state":"add_fail"})");
  b.Answer(0, R"({"state":"add_fail"})");
  const auto dead = nlohmann::json::parse(ReadAll(AgentOf(*one).Outbox().DeadLetterFile()));
  ASSERT_EQ(dead.size(), 1u) << dead.dump();
  EXPECT_EQ(dead[0]["clientId"], id);
  EXPECT_EQ(AgentOf(*one).Outbox().FateOf(id), UploadOutbox::Fate::SetAside);
  const auto fateTwo = AgentOf(*two).Outbox().FateOf(id);
  EXPECT_TRUE(fateTwo == UploadOutbox::Fate::SetAside || fateTwo == UploadOutbox::Fate::SetAsideElsewhere);
  EXPECT_EQ(UploadOutbox(log, file).Size(), 0u);
}

TEST_F(OutboxShared, DeadLetterTemporariesAreCleanedAtStart) {
  const fs::path stale = dir / "outbox.json.dead.json.tmp-4242";
  std::ofstream(stale) << "[{";
  UploadOutbox box(log, file);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(log.Contains("outbox.json.dead.json.tmp-4242"));
}

TEST_F(OutboxShared, SetAsidePlaysCanBeSentAgain) {
  QuickTransport quick;
  {
    UploadOutbox box(log, file);
    for (int s : {1, 2, 3}) {
      const std::string id = box.Add("/gameAddSportData", Record(s));
      box.CountFailure(id, true);
      ASSERT_TRUE(box.SetAside(id, "test"));
    }
  }
  one = Window(quick);
  EXPECT_EQ(AgentOf(*one).Outbox().DeadLetterCount(), 3u);
  std::string problem;
  EXPECT_EQ(AgentOf(*one).ResendSetAside(&problem), 3u);
  for (int i = 0; i < 20; ++i) one->Tick(0.01);
  EXPECT_EQ(quick.posts, 3u);
  EXPECT_EQ(AgentOf(*one).Outbox().Size(), 0u);
  EXPECT_EQ(AgentOf(*one).Outbox().DeadLetterCount(), 0u);
  EXPECT_EQ(AgentOf(*one).ResendSetAside(&problem), 0u);
  EXPECT_EQ(problem, "no set-aside uploads");
}

// An outbox grown offline to 10,000 records: what is over the cap goes aside in one pass (a handful of file
// writes, not two per record), and the rest drains at the backend's pace, one reply per frame here.
TEST_F(OutboxShared, ATenThousandRecordOutboxIsTrimmedInOnePassAndDrainsAtTheBackendsPace) {
  constexpr int kRecords = 10000;
  {
    nlohmann::ordered_json j = {{"version", 1}, {"entries", nlohmann::ordered_json::array()}};
    for (int i = 0; i < kRecords; ++i) {
      nlohmann::ordered_json body = Record(i);
      body["clientId"] = "id-" + std::to_string(i);
      j["entries"].push_back(
          {{"clientId", "id-" + std::to_string(i)}, {"path", "/gameAddSportData"}, {"attempts", 0}, {"body", body}});
    }
    std::ofstream(file) << j.dump();
  }
  UploadOutbox box(log, file);
  ASSERT_EQ(box.Size(), UploadOutbox::kMaxEntries);
  EXPECT_EQ(box.Entries().front().clientId, "id-" + std::to_string(kRecords - UploadOutbox::kMaxEntries))
      << "the newest are kept";
  const auto dead = nlohmann::json::parse(ReadAll(box.DeadLetterFile()));
  EXPECT_EQ(dead.size(), static_cast<size_t>(kRecords) - UploadOutbox::kMaxEntries);

  {
    nlohmann::ordered_json j = {{"version", 1}, {"entries", nlohmann::ordered_json::array()}};
    for (int i = 0; i < 2000; ++i) {
      nlohmann::ordered_json body = Record(i);
      body["clientId"] = "more-" + std::to_string(i);
      j["entries"].push_back(
          {{"clientId", "more-" + std::to_string(i)}, {"path", "/gameAddSportData"}, {"attempts", 0}, {"body", body}});
    }
    std::ofstream(file) << j.dump();
  }
  QuickTransport quick;
  one = Window(quick);
  AgentOf(*one).WaitForTrim();
  one->Tick(1.0 / 60);
  UploadOutbox& shared = AgentOf(*one).Outbox();
  ASSERT_EQ(shared.Size(), UploadOutbox::kMaxEntries);
  EXPECT_EQ(nlohmann::json::parse(ReadAll(shared.DeadLetterFile())).size(),
            static_cast<size_t>(kRecords) - UploadOutbox::kMaxEntries + 2000 - UploadOutbox::kMaxEntries);

  // The window keeps its pace while the 500 drain: a frame every 1/60 s of the simulated clock, each frame with
  // at most one write of the outbox (a delivery), so no frame carries a burst of work.
  struct FrameCounter : engine::Component {
    int64_t frames = 0;
    void Update() override { ++frames; }
  };
  auto& counter = one->CreateObject("counter").AddComponent<FrameCounter>();
  int writesThisFrame = 0, mostWritesInAFrame = 0;
  shared.SetBeforeRenameHook([&] { ++writesThisFrame; });
  constexpr double kFps = 60;
  constexpr int kSeconds = 20;
  const double start = one->time().time;
  size_t drainedBy10s = 0;
  while (one->time().time - start < kSeconds - 1e-9) {
    writesThisFrame = 0;
    one->Tick(1.0 / kFps);
    mostWritesInAFrame = std::max(mostWritesInAFrame, writesThisFrame);
    if (drainedBy10s == 0 && one->time().time - start >= 10 - 1e-9) drainedBy10s = UploadOutbox::kMaxEntries - shared.Size();
  }
  EXPECT_EQ(counter.frames, static_cast<int64_t>(kSeconds * kFps)) << "frames in " << kSeconds << " simulated seconds";
  EXPECT_LE(mostWritesInAFrame, 1);
  // Two frames a record at 60 frames/s is 30 records a second: the drain keeps that pace from the start.
  EXPECT_GE(drainedBy10s, 290u);
  EXPECT_EQ(shared.Size(), 0u);
  EXPECT_EQ(quick.posts, UploadOutbox::kMaxEntries) << "each record once";
}

// Setting aside what is over the cap runs on a worker: frames go on meanwhile and send nothing yet, the frame
// after the worker is done picks up its result, and no record is lost, even when the window closes first.
TEST_F(OutboxShared, TheTrimOfAnOversizedOutboxRunsOffTheFrameLoopAndLosesNothing) {
  constexpr int kRecords = 3000;
  auto writeOutbox = [&] {
    nlohmann::ordered_json j = {{"version", 1}, {"entries", nlohmann::ordered_json::array()}};
    for (int i = 0; i < kRecords; ++i) {
      nlohmann::ordered_json body = Record(i);
      body["clientId"] = "id-" + std::to_string(i);
      j["entries"].push_back(
          {{"clientId", "id-" + std::to_string(i)}, {"path", "/gameAddSportData"}, {"attempts", 0}, {"body", body}});
    }
    std::ofstream(file) << j.dump();
  };
  auto allIds = [&] {
    std::multiset<std::string> ids;
    const auto box = nlohmann::json::parse(ReadAll(file));
    for (const auto& e : box["entries"]) ids.insert(e["clientId"].get<std::string>());
    std::error_code ec;
    if (fs::exists(fs::path(file.string() + ".dead.json"), ec))
      for (const auto& e : nlohmann::json::parse(ReadAll(fs::path(file.string() + ".dead.json"))))
        ids.insert(e["clientId"].get<std::string>());
    return ids;
  };
  for (const bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst ? "window closed while the trim runs" : "result picked up");
    std::error_code ec;
    fs::remove(fs::path(file.string() + ".dead.json"), ec);
    writeOutbox();
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    OutboxTrimGate gate{[opened] { opened.wait(); }};
    QuickTransport quick;
    auto s = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
    s->services().Set<Settings>(&settings);
    s->services().Set<UploadTransport>(&quick);
    s->services().Set<OutboxTrimGate>(&gate);
    UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(*s);
    const int64_t framesBefore = s->time().frameCount;
    for (int i = 0; i < 30; ++i) s->Tick(1.0 / 60);
    EXPECT_EQ(s->time().frameCount - framesBefore, 30) << "frames go on while the trim is pending";
    EXPECT_TRUE(agent.TrimPending());
    EXPECT_EQ(quick.posts, 0u) << "nothing is sent before the oldest are set aside";
    open.set_value();
    if (closeFirst) {
      s.reset();
    } else {
      agent.WaitForTrim();
      s->Tick(1.0 / 60);
      EXPECT_FALSE(agent.TrimPending());
      EXPECT_EQ(agent.Outbox().Size(), UploadOutbox::kMaxEntries);
      EXPECT_EQ(agent.Outbox().Entries().front().clientId, "id-" + std::to_string(kRecords - UploadOutbox::kMaxEntries));
      s->Tick(1.0 / 60);
      s->Tick(1.0 / 60);
      EXPECT_GE(quick.posts, 1u) << "sending starts once the result is in";
      while (agent.Outbox().Size() > 0) s->Tick(1.0 / 60);
      s.reset();
      EXPECT_EQ(quick.posts, UploadOutbox::kMaxEntries);
      continue;
    }
    // Every record is in exactly one of the two files.
    const auto ids = allIds();
    EXPECT_EQ(ids.size(), static_cast<size_t>(kRecords));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), static_cast<size_t>(kRecords));
    EXPECT_EQ(UploadOutbox(log, file).Size(), UploadOutbox::kMaxEntries);
  }
}

// Files written indented by earlier versions are read like the compact ones written now, and a record set aside
// again replaces its old copy in an indented dead-letter file.
TEST_F(OutboxShared, IndentedFilesOfEarlierVersionsAreReadAndMerged) {
  nlohmann::ordered_json body = Record(7);
  body["clientId"] = "old-1";
  const nlohmann::ordered_json entry = {
      {"clientId", "old-1"}, {"path", "/gameAddSportData"}, {"attempts", 2}, {"refusals", 1}, {"body", body}};
  std::ofstream(file) << nlohmann::ordered_json({{"version", 1}, {"entries", {entry}}}).dump(2) << "\n";
  nlohmann::ordered_json deadEntry = entry;
  deadEntry["reason"] = "earlier";
  std::ofstream(file.string() + ".dead.json") << nlohmann::ordered_json::array({deadEntry}).dump(2) << "\n";
  UploadOutbox box(log, file);
  ASSERT_EQ(box.Size(), 1u);
  EXPECT_EQ(box.Entries()[0].attempts, 2);
  EXPECT_EQ(box.Entries()[0].body["gameData"], 7);
  ASSERT_TRUE(box.SetAside("old-1", "again"));
  const auto dead = nlohmann::json::parse(ReadAll(box.DeadLetterFile()));
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead[0]["reason"], "again");
  EXPECT_EQ(dead[0]["body"]["gameData"], 7);
  EXPECT_EQ(UploadOutbox(log, file).Size(), 0u);
}

TEST(UploadRetryAfter, SecondsAndHttpDatesAreReadAndCapped) {
  const std::time_t now = 1445412450;  // Wed, 21 Oct 2015 07:27:30 GMT
  struct Case {
    const char* header;
    double seconds;
  } cases[] = {{"120", 120},
               {" 5 ", 5},
               {"0", 0},
               {"3600", 3600},
               {"7200", UploadOutboxAgent::kMaxRetryAfter},
               {"99999999999999", UploadOutboxAgent::kMaxRetryAfter},
               {"Wed, 21 Oct 2015 07:28:00 GMT", 30},
               {"Wed, 21 Oct 2015 07:00:00 GMT", 0},
               {"Thu, 22 Oct 2015 07:28:00 GMT", UploadOutboxAgent::kMaxRetryAfter},
               {"", -1},
               {"-5", -1},
               {"soon", -1},
               {"1.5", -1},
               {"Wed, 21 Oct 2015 07:28:00", -1}};
  for (const auto& c : cases) EXPECT_EQ(UploadOutboxAgent::RetryAfterSeconds(c.header, now), c.seconds) << c.header;
}

TEST(UploadJudge, EachAnswerIsJudgedAsTheFunctionAllows) {
  using V = UploadOutboxAgent::Verdict;
  struct Case {
    int status;
    bool complete;
    const char* body;
    V verdict;
  } cases[] = {
      {200, true, "{}", V::Delivered},
      {200, true, "", V::Delivered},
      {204, true, "", V::Delivered},
      {200, true, "null", V::Delivered},
      {200, true, "42", V::Delivered},
      {200, true, R"({"state":"add_success"})", V::Delivered},
      {200, true, R"({"state":"whatever"})", V::Delivered},
      {200, true, R"({"state":"add_fail"})", V::Refused},
      {200, true, "<html></html>", V::NotAccepted},
      {200, true, "{\"state\":", V::NotAccepted},
      {200, false, "", V::NotAccepted},
      {301, false, "", V::NotAccepted},
      {400, false, "", V::NotAccepted},
      {404, false, "", V::NotAccepted},
      {413, false, "", V::Refused},
      {422, false, "", V::Refused},
      {429, false, "", V::NoAnswer},
      {500, false, "", V::NotAccepted},
      {503, false, "", V::NotAccepted},
      {0, false, "", V::NoAnswer},
  };
  for (const auto& c : cases) {
    UploadReply r;
    r.status = c.status;
    r.complete = c.complete;
    r.body = c.body;
    EXPECT_EQ(UploadOutboxAgent::Judge(r).verdict, c.verdict) << c.status << " " << c.body;
  }
}

// A count beyond the signed 64-bit range is read as beyond the cap, never wrapped to a small or negative one.
TEST_F(OutboxShared, AnAttemptCountBeyondSixtyFourBitsReadsAsTheCap) {
  std::ofstream(file) << R"({"version":1,"entries":[
    {"clientId":"a","path":"/gameAddSportData","attempts":18446744073709551615,"refusals":9223372036854775808,
     "body":{"sportData":1}},
    {"clientId":"b","path":"/gameAddSportData","attempts":-3,"body":{"sportData":2}}]})";
  UploadOutbox box(log, file);
  ASSERT_EQ(box.Size(), 2u);
  EXPECT_EQ(box.Entries()[0].attempts, 1000000);
  EXPECT_EQ(box.Entries()[0].refusals, 1000000);
  EXPECT_EQ(box.Entries()[1].attempts, 0);
  EXPECT_GE(UploadOutboxAgent::Backoff(box.Entries()[0].attempts), UploadOutboxAgent::kMaxBackoff);
}

}  // namespace upload_outbox_shared_test
