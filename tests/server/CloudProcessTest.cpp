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

// A file that cannot be opened reads as an empty string, so the start-up loop can poll the output
// without treating a missing file as an error.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the real program as a child process, with its database, outbox and captured output inside
// the test's TempDir. Only a reference to that directory is kept, so the TempDir must be declared
// first and outlive this object.
class CloudProcess {
 public:
  explicit CloudProcess(const TempDir& dir) : dir_(dir) {
    const char* bin = std::getenv("BX_BINARY_DIR");
    const std::string program = std::string(bin ? bin : ".") + "/apps/brevantix-cloud/brevantix-cloud";
    const std::string db = (dir.Path() / "cloud.db").string(), out = (dir.Path() / "out.txt").string(),
                      err = (dir.Path() / "err.txt").string();
    // Port 0 lets the kernel choose a free port; the chosen number is read back from the program's
    // output below. The tiny Argon2 settings keep password hashing cheap.
    std::vector<std::string> args = {program,          "--listen", "127.0.0.1:0", "--db", db, "--static-dir",
                                     (dir.Path() / "static").string(), "--outbox", (dir.Path() / "outbox").string(),
                                     "--argon2-memory-kib", "8", "--argon2-passes", "1"};
    // These pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // returns. The list has to end with a null pointer.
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
    // posix_spawn returns an error number instead of setting errno. Putting pid_ back to -1 makes
    // the wait loop and the destructor skip a child that never started.
    if (posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    static const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    // Waits up to 600 x 50 ms = 30 s for the listening line. If it does not appear, port_ stays -1
    // and the tests' check for a positive port fails with the captured error output.
    for (int i = 0; i < 600 && pid_ > 0 && port_ < 0; ++i) {
      std::smatch m;
      const auto text = ReadFile(out);
      if (std::regex_search(text, m, listening)) port_ = std::stoi(m[1]);
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~CloudProcess() {
    // Once Wait has reaped the child, its process id may be reused, so exited_ keeps this from
    // killing an unrelated process.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Port() const { return port_; }
  // Needs a started child, which the tests establish by checking Port() first: kill with pid -1
  // addresses every process the caller may signal.
  void Signal(int sig) const { kill(pid_, sig); }
  // The exit status, or -1 when it has not ended within 60 s.
  int Wait() {
    for (int i = 0; i < 1200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // Death by a signal becomes 128 plus its number, for example 143 for SIGTERM (15). A
        // result of 0 therefore means that the program itself exited with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  std::string Err() const { return ReadFile(dir_.Path() / "err.txt"); }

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
  // Parsing without exceptions turns a malformed body into a value that is no object, so it yields
  // an empty state and a readable test failure.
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
  // Only the headers go out here. The body is held back until after the signal, which keeps this
  // request unfinished while the server begins to stop.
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

INSTANTIATE_TEST_SUITE_P(Signals, SignalStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

}  // namespace
}  // namespace servertest
