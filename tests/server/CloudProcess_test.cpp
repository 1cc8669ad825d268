// The brevantix-cloud program itself: a signal stops it cleanly, after the request in flight.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "RawClient.h"
#include "TestServer.h"
#include "wire/CloudRecords.h"

extern char** environ;

namespace servertest {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CloudProcess {
 public:
  explicit CloudProcess(const TempDir& dir, const std::vector<std::string>& extra = {}) : dir_(dir) {
    const char* bin = std::getenv("BX_BINARY_DIR");
    const std::string program = std::string(bin ? bin : ".") + "/apps/brevantix-cloud/brevantix-cloud";
    const std::string db = (dir.Path() / "cloud.db").string(), out = (dir.Path() / "out.txt").string(),
                      err = (dir.Path() / "err.txt").string();
    std::vector<std::string> args = {program,          "--listen", "127.0.0.1:0", "--db", db, "--static-dir",
                                     (dir.Path() / "static").string(), "--outbox", (dir.Path() / "outbox").string(),
                                     "--argon2-memory-kib", "8", "--argon2-passes", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child starts with no signal blocked, whatever this test process has blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    if (posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    static const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    for (int i = 0; i < 600 && pid_ > 0 && port_ < 0; ++i) {
      std::smatch m;
      const auto text = ReadFile(out);
      if (std::regex_search(text, m, listening)) port_ = std::stoi(m[1]);
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~CloudProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Port() const { return port_; }
  void Signal(int sig) const { kill(pid_, sig); }
  // The exit status, or -1 when it has not ended within 60 s.
  int Wait() {
    for (int i = 0; i < 1200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  std::string Err() const { return ReadFile(dir_.Path() / "err.txt"); }
  std::string Out() const { return ReadFile(dir_.Path() / "out.txt"); }

 private:
  const TempDir& dir_;
  pid_t pid_ = -1;
  int port_ = -1;
  bool exited_ = false;
};

std::string Post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string State(const RawResponse& r) {
  const auto j = nlohmann::json::parse(r.body, nullptr, false);
  return j.is_object() ? j.value("state", "") : "";
}

class SignalStop : public ::testing::TestWithParam<int> {};

TEST_P(SignalStop, FinishesTheRequestInFlightThenExitsZero) {
  TempDir dir;
  CloudProcess cloud(dir);
  ASSERT_GT(cloud.Port(), 0) << cloud.Err();
  RawClient setup(cloud.Port());
  setup.Send(Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"stopper", "", "secret1", "", ""}.ToText()));
  ASSERT_EQ(State(setup.Read()), E_LogInState::signin_success);

  CloudUserData login;
  login.userName = "stopper";
  login.password = "secret1";
  const std::string body = login.ToText();
  RawClient inFlight(cloud.Port());
  inFlight.Send("POST /gameLogIn HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n");
  // Invited to send the body: the request is under way when the signal comes.
  ASSERT_EQ(inFlight.Read().status, 100);
  cloud.Signal(GetParam());
  EXPECT_TRUE(setup.ClosedByPeer());  // idle keep-alive connections are closed
  inFlight.Send(body);
  const auto reply = inFlight.Read();
  EXPECT_EQ(State(reply), E_LogInState::login_success);
  EXPECT_EQ(reply.Header("connection"), "close");
  inFlight.Close();
  EXPECT_EQ(cloud.Wait(), 0) << cloud.Err();
  EXPECT_NE(cloud.Err().find("stopped"), std::string::npos) << cloud.Err();
  // The database was closed cleanly: it opens and holds the account.
  auto storage = server::Storage::Open((dir.Path() / "cloud.db").string(), 1);
  EXPECT_TRUE(storage->FindAccountByName("stopper"));
}

TEST_P(SignalStop, ASignalRightAfterStartStillExitsZero) {
  TempDir dir;
  CloudProcess cloud(dir);
  ASSERT_GT(cloud.Port(), 0) << cloud.Err();
  cloud.Signal(GetParam());
  EXPECT_EQ(cloud.Wait(), 0) << cloud.Err();
  EXPECT_NE(cloud.Err().find("stopped"), std::string::npos);
}

// The exposition on its own address (prometheus-cpp's exposer), the public port without it, and the
// request log on stderr as JSON lines.
TEST(CloudProgram, ServesMetricsOnTheirOwnAddressOnly) {
  TempDir dir;
  CloudProcess cloud(dir, {"--metrics-listen", "127.0.0.1:0"});
  ASSERT_GT(cloud.Port(), 0) << cloud.Err();
  std::smatch m;
  const std::string out = cloud.Out();
  static const std::regex metrics("metrics: http://127\\.0\\.0\\.1:([0-9]+)/metrics");
  ASSERT_TRUE(std::regex_search(out, m, metrics)) << out;
  const int metricsPort = std::stoi(m[1]);
  ASSERT_NE(metricsPort, cloud.Port());

  RawClient client(cloud.Port());
  client.Send("GET /healthz HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_EQ(client.Read().status, 200);
  client.Send("GET /metrics HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(client.Read().status, 404) << "not on the public port";

  // The health check is counted once its answer is written: ask until it shows.
  std::string page;
  for (int i = 0; i < 200 && page.find(R"(brevantix_cloud_http_requests_total{path="/healthz",status="200"} 1)") ==
                                 std::string::npos;
       ++i) {
    RawClient scrape(metricsPort);
    scrape.Send("GET /metrics HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    page = scrape.Read().body;
    if (page.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(page.find(R"(brevantix_cloud_http_requests_total{path="/healthz",status="200"} 1)"), std::string::npos)
      << page;
  EXPECT_NE(page.find("brevantix_cloud_outbox_mails_waiting 0"), std::string::npos) << page;

  cloud.Signal(SIGTERM);
  EXPECT_EQ(cloud.Wait(), 0) << cloud.Err();
  bool logged = false;
  std::istringstream lines(cloud.Err());
  for (std::string line; std::getline(lines, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "every stderr line is JSON: " << line;
    if (j.value("msg", "") == "request" && j.value("path", "") == "/healthz") logged = j.value("status", 0) == 200;
  }
  EXPECT_TRUE(logged) << cloud.Err();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

}  // namespace
}  // namespace servertest
