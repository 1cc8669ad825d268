// The ways an outbox could lose a play or claim to keep one it did not: each as it happens to a user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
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

namespace {

// A file that cannot be opened gives an empty string, so a search in the text fails its check
// instead of throwing.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The score doubles as a label: tests recognise a record by it after it has been through the file
// or the transport.
nlohmann::ordered_json Record(int score) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["userid"] = "u1";
  j["gameData"] = score;
  return j;
}

// Parses without exceptions: bad text gives a discarded value, which is not an object, and so -1.
int ScoreOf(const std::string& body) {
  auto j = nlohmann::json::parse(body, nullptr, false);
  return j.is_object() && j.contains("gameData") ? j["gameData"].get<int>() : -1;
}

// Answers each post at once with reply(body).
class FunctionTransport : public UploadTransport {
 public:
  std::function<std::string(const std::string&)> reply = [](const std::string&) {
    return std::string("{\"state\":\"add_success\"}");
  };
  std::vector<std::string> posted;
  // The reply is handed over one frame after the post, so the agent has to live with a request in
  // flight. The strings are taken by value because a coroutine outlives the call that started it,
  // and references could dangle across the wait.
  engine::Routine Post(std::string, std::string body, Done done) override {
    posted.push_back(body);
    const std::string r = reply(body);
    co_await engine::NextFrame();
    if (done) done(r);
  }
  std::vector<int> Scores() const {
    std::vector<int> out;
    for (auto& b : posted) out.push_back(ScoreOf(b));
    return out;
  }
};

class OutboxFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Capture();
    dir = fs::temp_directory_path() / ("bx-outbox-faults-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    file = dir / "outbox.json";
    settings.Set("outboxFile", file.string());
  }
  void TearDown() override {
    // The agent lives in the scene, so the scene goes before the folder it writes to.
    scene.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Calling it again acts as a restart: a new scene and agent on the same file, settings and
  // transport. A reference from an earlier call is dead after that.
  UploadOutboxAgent& StartApp() {
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<UploadTransport>(&transport);
    return UploadOutboxAgent::Ensure(*scene);
  }
  // Time here is simulated, in ticks of dt. Adding 0.5 rounds the count, so a quotient just below
  // a whole number does not lose a tick: 0.2 s at 0.05 gives 4.
  void Run(double seconds, double dt = 0.05) {
    for (int i = 0, n = static_cast<int>(seconds / dt + 0.5); i < n; ++i) scene->Tick(dt);
  }
  // Opens a second outbox on the same file, so it counts what a restart would find. It has its own
  // log, which keeps its messages out of the checks on the main one.
  size_t OnDisk() { return UploadOutbox(quiet, file).Size(); }

  engine::Log log, quiet;
  engine::Prefs prefs{log};
  Settings settings{log};
  FunctionTransport transport;
  std::unique_ptr<engine::Scene> scene;
  fs::path dir, file;
};

TEST_F(OutboxFaults, AnUnwritableFolderOrAFullDiskKeepsThePlayInMemoryAndTheWriteIsRetried) {
  for (const int err : {EACCES, EROFS, ENOSPC}) {
    // A missing permission or a read-only disk shows when the file is opened, a full disk when it
    // is written, so each error is raised at its own step.
    const UploadOutbox::Step step = err == ENOSPC ? UploadOutbox::Step::Write : UploadOutbox::Step::Open;
    std::error_code ec;
    fs::remove(file, ec);
    // With no backend the record cannot leave by being delivered, so the count on disk depends on
    // the writing alone.
    transport.reply = [](const std::string&) { return std::string("Error"); };
    UploadOutboxAgent& agent = StartApp();
    bool failing = true;
    // The hook returns the errno a step should fail with, or 0 to let it through. It reads the
    // flag by reference, so clearing the flag later mends the disk.
    agent.Outbox().SetFaultHook([&](UploadOutbox::Step s) { return failing && s == step ? err : 0; });
    engine::GameObject& screen = scene->CreateObject("EndPanel");
    const std::string id = agent.Submit(screen.AddComponent<engine::Component>(), "/gameAddSportData", Record(5), nullptr);
    Run(0.2);
    EXPECT_FALSE(agent.Outbox().Saved()) << err;
    EXPECT_NE(agent.Outbox().Find(id), nullptr) << "the play is still held while the app runs";
    EXPECT_EQ(OnDisk(), 0u);
    EXPECT_TRUE(log.Contains("could not write"));
    failing = false;  // space freed, folder made writable
    // Nothing new is submitted; waiting past the agent's check interval must be enough to write
    // the record.
    Run(UploadOutboxAgent::kCheckInterval + 0.2);
    EXPECT_TRUE(agent.Outbox().Saved()) << err;
    EXPECT_EQ(OnDisk(), 1u) << "written as soon as the disk takes it";
  }
}

TEST_F(OutboxFaults, AFullDiskLeavesTheOldFileWhole) {
  UploadOutboxAgent& agent = StartApp();
  transport.reply = [](const std::string&) { return std::string("Error"); };
  agent.Outbox().Add("/gameAddSportData", Record(1));
  const std::string before = ReadFile(file);
  agent.Outbox().SetFaultHook([](UploadOutbox::Step s) { return s == UploadOutbox::Step::Write ? ENOSPC : 0; });
  agent.Outbox().Add("/gameAddSportData", Record(2));
  // The new text goes to a temporary file first, so a failure there leaves the old one byte for
  // byte as it was. The second record is then held in memory alone, and the loop below makes sure
  // the half-written file is gone.
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_EQ(agent.Outbox().Size(), 2u);
  for (auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// Any backend may answer an upload with anything: an empty body or any JSON value is a delivery. Only a page
// that is not JSON (a captive portal, a login gateway) or no answer keeps the record.
TEST_F(OutboxFaults, AnyJsonOrEmptyAnswerDeliversAndOnlyJunkOrNoAnswerKeepsTheRecord) {
  struct Case {
    std::string reply;
    bool leaves;
  } cases[] = {
      {"<html><body>Welcome to the hotel network</body></html>", false},
      {"{\"state\":\"maintenance\"}", true},
      {"{\"state\":\"add_success\"", false},
      {"", true},
      {"Error", false},
      {"[\"add_success\"]", true},
      {"{\"state\":\"add_success\"}", true},
      {"{\"state\":\"add_fail\",\"reason\":\"unknown_user\"}", true},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    fs::remove(file, ec);
    transport.reply = [&](const std::string&) { return c.reply; };
    UploadOutboxAgent& agent = StartApp();
    engine::GameObject& screen = scene->CreateObject("EndPanel");
    std::string seen;
    const std::string id = agent.Submit(screen.AddComponent<engine::Component>(), "/gameAddSportData", Record(9),
                                        [&](const std::string& r) { seen = r; });
    Run(0.2);
    EXPECT_EQ(seen, c.reply);
    EXPECT_EQ(agent.Outbox().Find(id) == nullptr, c.leaves) << c.reply;
    EXPECT_EQ(OnDisk(), c.leaves ? 0u : 1u) << c.reply;
  }
  // The refused one is not deleted: it waits in the dead-letter file, named in the log.
  const std::string dead = ReadFile(UploadOutbox(quiet, file).DeadLetterFile());
  EXPECT_NE(dead.find("unknown_user"), std::string::npos) << dead;
  const auto deadList = nlohmann::json::parse(dead);
  ASSERT_EQ(deadList.size(), 1u) << dead;
  EXPECT_EQ(deadList[0]["body"]["gameData"], 9) << dead;
  EXPECT_TRUE(log.Contains(UploadOutbox(quiet, file).DeadLetterFile().string()));
}

TEST_F(OutboxFaults, OneAlwaysRefusedRecordDoesNotBlockTheOthersAndEndsInTheDeadLetterFile) {
  {
    UploadOutbox box(log, file);
    for (int score : {1, 2, 13, 3, 4}) box.Add("/gameAddSportData", Record(score));
  }
  bool backendUp = false;
  transport.reply = [&](const std::string& body) {
    if (!backendUp) return std::string("Error");
    return ScoreOf(body) == 13 ? std::string("<html>maintenance</html>") : std::string("{\"state\":\"add_success\"}");
  };
  UploadOutboxAgent& agent = StartApp();
  Run(0.5);
  EXPECT_EQ(transport.Scores(), (std::vector<int>{1})) << "an unreachable backend: one try, then wait";
  backendUp = true;
  transport.posted.clear();
  Run(UploadOutboxAgent::kFirstBackoff + 1);
  EXPECT_EQ(transport.Scores(), (std::vector<int>{1, 2, 13, 3, 4})) << "in order; the refused one does not stop the rest";
  ASSERT_EQ(agent.Outbox().Size(), 1u);
  EXPECT_EQ(ScoreOf(agent.Outbox().Entries()[0].body.dump()), 13);
  // It backs off with its attempts and, refused kMaxRefusals times, is set aside instead of tried for ever.
  transport.posted.clear();
  Run(60);
  const size_t tries = transport.posted.size();
  EXPECT_GE(tries, 2u);
  EXPECT_LE(tries, 5u) << "backing off, not hammering";
  Run(2 * 3600);
  EXPECT_EQ(agent.Outbox().Size(), 0u);
  EXPECT_EQ(OnDisk(), 0u);
  const std::string dead = ReadFile(agent.Outbox().DeadLetterFile());
  const auto deadList = nlohmann::json::parse(dead);
  ASSERT_EQ(deadList.size(), 1u) << "only the refused one: " << dead;
  EXPECT_EQ(deadList[0]["body"]["gameData"], 13) << dead;
  EXPECT_NE(deadList[0]["reason"].get<std::string>().find("not JSON"), std::string::npos) << dead;
}

TEST_F(OutboxFaults, AnUnreachableBackendNeverSetsAPlayAside) {
  transport.reply = [](const std::string&) { return std::string("Error"); };
  UploadOutboxAgent& agent = StartApp();
  agent.Outbox().Add("/gameAddSportData", Record(8));
  // Half-second ticks keep six hours down to 43,200 steps.
  Run(6 * 3600, 0.5);
  EXPECT_EQ(agent.Outbox().Size(), 1u);
  EXPECT_FALSE(fs::exists(agent.Outbox().DeadLetterFile()));
  // More failed attempts than the refusal limit and still in the outbox: failures to reach the
  // backend must not count towards setting a record aside.
  EXPECT_GT(agent.Outbox().Entries()[0].attempts, UploadOutboxAgent::kMaxRefusals);
}

TEST_F(OutboxFaults, TwoProcessesSharingTheOutboxLoseNothing) {
  // Both open the file while it is empty, so neither starts out knowing of the other's record, and
  // each save has to merge with what is on disk.
  UploadOutbox a(log, file), b(log, file);
  const std::string ra = a.Add("/gameAddSportData", Record(1));
  const std::string rb = b.Add("/gameAddSportData", Record(2));
  EXPECT_EQ(OnDisk(), 2u) << "b's save kept a's record";
  EXPECT_TRUE(a.Remove(ra));  // a delivered its play
  // The danger is that b still holds the record a has delivered and writes it back, which would
  // send the play twice.
  b.CountFailure(rb);         // b writes again from what it holds
  UploadOutbox after(quiet, file);
  ASSERT_EQ(after.Size(), 1u) << "a delivered record does not come back through b";
  EXPECT_EQ(after.Entries()[0].clientId, rb);
  EXPECT_EQ(after.Entries()[0].attempts, 1);
  // Changes made by the other process reach a's memory through this reload.
  a.Reload();
  ASSERT_NE(a.Find(rb), nullptr) << "a sees b's play and can send it";
  EXPECT_TRUE(a.Remove(rb));
  // Adding makes b save again, after a has sent b's own earlier record; just the new one may
  // remain.
  b.Add("/gameAddSportData", Record(3));
  UploadOutbox last(quiet, file);
  ASSERT_EQ(last.Size(), 1u) << "what a sent, b drops when it merges";
  EXPECT_EQ(ScoreOf(last.Entries()[0].body.dump()), 3);
}

TEST_F(OutboxFaults, TwoSetAsidesInOneSecondKeepBothCopies) {
  for (const char* text : {"{first broken", "{second broken"}) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // outbox reads it. Opening on broken JSON moves the file away, and a name built from the
    // second alone would let the next copy replace this one.
    std::ofstream(file) << text;
    UploadOutbox box(log, file);
    EXPECT_EQ(box.Size(), 0u);
  }
  std::vector<std::string> kept;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("outbox.json.corrupt-", 0) == 0) kept.push_back(ReadFile(e.path()));
  // Directory order is unspecified, so the copies are sorted before comparing.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"{first broken", "{second broken"}));
}

TEST_F(OutboxFaults, AnAbsurdlyLargeFileIsSetAsideNotRead) {
  {
    std::ofstream out(file, std::ios::binary);
    // Seeking past the end and writing one byte makes a file 11 bytes over the limit without
    // writing all of its contents.
    out.seekp(static_cast<std::streamoff>(UploadOutbox::kMaxFileBytes) + 10);
    out << '}';
  }
  UploadOutbox box(log, file);
  EXPECT_EQ(box.Size(), 0u);
  EXPECT_TRUE(log.Contains("too large"));
  EXPECT_FALSE(fs::exists(file));
  // With the large file moved out of the way, the outbox must still be able to start a new one.
  box.Add("/gameAddSportData", Record(1));
  EXPECT_EQ(OnDisk(), 1u);
}

TEST_F(OutboxFaults, AFullOutboxSetsItsOldestRecordAsideInsteadOfDeletingIt) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["version"] = 1;
  j["entries"] = nlohmann::ordered_json::array();
  // The full outbox is written by hand in one go; filling it through Add would save the file once
  // for each record.
  for (size_t i = 0; i < UploadOutbox::kMaxEntries; ++i) {
    nlohmann::ordered_json body = Record(static_cast<int>(i));
    body["clientId"] = "id-" + std::to_string(i);
    j["entries"].push_back({{"clientId", "id-" + std::to_string(i)}, {"path", "/gameAddSportData"}, {"attempts", 0},
                            {"body", body}});
  }
  std::ofstream(file) << j.dump();
  UploadOutbox box(log, file);
  ASSERT_EQ(box.Size(), UploadOutbox::kMaxEntries);
  // One more than fits: id-0, the oldest, moves to the dead-letter file with a reason, and the
  // size stays at the limit.
  box.Add("/gameAddSportData", Record(1000));
  EXPECT_EQ(box.Size(), UploadOutbox::kMaxEntries);
  EXPECT_EQ(box.Find("id-0"), nullptr);
  EXPECT_EQ(OnDisk(), UploadOutbox::kMaxEntries);
  const auto dead = nlohmann::json::parse(ReadFile(box.DeadLetterFile()));
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead[0]["clientId"], "id-0");
  EXPECT_NE(dead[0]["reason"].get<std::string>().find("at most"), std::string::npos);
}

TEST_F(OutboxFaults, ATemporaryFileLeftByACrashIsRemovedAtStart) {
  {
    UploadOutbox box(log, file);
    box.Add("/gameAddSportData", Record(1));
  }
  const fs::path stale = dir / "outbox.json.tmp-999999";
  std::ofstream(stale) << "{\"half\": ";
  // Shares the ".tmp-" part but not the outbox's file name, so a clean-up that matched on that
  // part alone would delete it.
  const fs::path other = dir / "unrelated.tmp-1";
  std::ofstream(other) << "x";
  UploadOutbox box(log, file);
  EXPECT_EQ(box.Size(), 1u);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(other)) << "only the outbox's own temporary files";
  EXPECT_TRUE(log.Contains("interrupted write"));
}

}  // namespace
