// brevantix-play --leave-panel --drain against a stub backend that answers as any backend may: each play is
// delivered once, a poisoned play holds back no other, set-aside plays can be sent again, and a path setting
// naming a foreign file is refused before anything is touched.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class Stub {
 public:
  std::function<int(const nlohmann::json&)> status = [](const nlohmann::json&) { return 200; };
  Stub() {
    server_.Post("/gameAddSportData", [this](const httplib::Request& req, httplib::Response& res) {
      const auto j = nlohmann::json::parse(req.body, nullptr, false);
      std::lock_guard<std::mutex> lock(mu_);
      posts_.push_back(j);
      res.status = status(j);
      res.set_content(res.status == 200 ? R"({"id":"x"})" : R"({"error":"no"})", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Stub() {
    server_.stop();
    thread_.join();
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<nlohmann::json> Posts() {
    std::lock_guard<std::mutex> lock(mu_);
    return posts_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mu_;
  std::vector<nlohmann::json> posts_;
  int port_ = 0;
};

class RunnerUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bx-runner-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "home");
    outbox = dir / "state" / "brevantix" / "outbox.json";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs the program with a home of its own; returns its exit status, `out` gets stdout.
  int Play(const std::string& args, std::string& out) {
    const std::string cmd = "env HOME='" + (dir / "home").string() + "' XDG_STATE_HOME='" + (dir / "state").string() +
                            "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CONFIG_HOME='" +
                            (dir / "config").string() + "' '" BX_PLAY_BIN "' " + args + " 2>'" +
                            (dir / "stderr.txt").string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    out.clear();
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Stderr() {
    std::ifstream in(dir / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string LastLine(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    const auto nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
  }
  // An outbox left by earlier runs with plays of these exercise counts.
  void Waiting(std::initializer_list<int> counts) {
    nlohmann::ordered_json j = {{"version", 1}, {"entries", nlohmann::ordered_json::array()}};
    int n = 0;
    for (int c : counts) {
      const std::string id = "00000000-0000-4000-8000-00000000000" + std::to_string(++n);
      nlohmann::ordered_json body = {{"_id", ""},      {"userid", "u"},   {"sportType", "Stepper"},
                                     {"gameType", "PlaneWar"}, {"gameData", 0}, {"sportData", c},
                                     {"sportTime", 10}, {"createTime", 0}, {"clientId", id}};
      j["entries"].push_back({{"clientId", id}, {"path", "/gameAddSportData"}, {"attempts", 0}, {"body", body}});
    }
    fs::create_directories(outbox.parent_path());
    std::ofstream(outbox) << j.dump();
  }

  Stub stub;
  fs::path dir, outbox;
};

TEST_F(RunnerUpload, AScriptedPlaneWarPlayIsDeliveredExactlyOnce) {
  std::string out;
  ASSERT_EQ(Play("--scene PlaneWar --seconds 70 --end-after 60 --leave-panel --drain 20 --set simPattern=person "
                 "--cloud-origin " + stub.Origin(), out),
            0)
      << out << Stderr();
  EXPECT_EQ(LastLine(out), "outbox: 0 waiting") << out;
  const auto posts = stub.Posts();
  ASSERT_GE(posts.size(), 1u) << Stderr();
  std::set<std::string> ids;
  for (auto& p : posts) {
    EXPECT_EQ(p["gameType"], "PlaneWar");
    ids.insert(p.value("clientId", ""));
  }
  EXPECT_EQ(ids.size(), posts.size()) << "no play sent twice";
  EXPECT_GT(posts[0]["sportTime"].get<int>(), 0);
}

TEST_F(RunnerUpload, APlayAnsweredWithAServerErrorHoldsBackNoOther) {
  Waiting({1, 2, 3});
  stub.status = [](const nlohmann::json& j) { return j.value("sportData", 0) == 2 ? 500 : 200; };
  std::string out;
  ASSERT_EQ(Play("--scene demo --seconds 0 --drain 2 --cloud-origin " + stub.Origin(), out), 0) << out << Stderr();
  EXPECT_EQ(LastLine(out), "outbox: 1 waiting") << out;
  std::multiset<int> sent;
  for (auto& p : stub.Posts()) sent.insert(p.value("sportData", 0));
  EXPECT_EQ(sent.count(1), 1u);
  EXPECT_EQ(sent.count(3), 1u);
  EXPECT_GE(sent.count(2), 1u);
  EXPECT_NE(Stderr().find("answered 500"), std::string::npos) << Stderr();
}

TEST_F(RunnerUpload, SetAsidePlaysAreSentAgainOnRequest) {
  Waiting({4});
  stub.status = [](const nlohmann::json&) { return 413; };
  std::string out;
  ASSERT_EQ(Play("--scene demo --seconds 0 --drain 5 --cloud-origin " + stub.Origin(), out), 0) << out << Stderr();
  EXPECT_EQ(LastLine(out), "outbox: 0 waiting") << "413: set aside at once";
  ASSERT_TRUE(fs::exists(outbox.string() + ".dead.json"));
  stub.status = [](const nlohmann::json&) { return 200; };
  ASSERT_EQ(Play("--scene demo --seconds 0 --resend-set-aside --drain 5 --cloud-origin " + stub.Origin(), out), 0)
      << out << Stderr();
  EXPECT_NE(out.find("set-aside: 1 moved back to the outbox"), std::string::npos) << out;
  EXPECT_EQ(LastLine(out), "outbox: 0 waiting") << out;
  EXPECT_EQ(stub.Posts().size(), 2u);
  std::ifstream dead(outbox.string() + ".dead.json");
  EXPECT_EQ(nlohmann::json::parse(dead).size(), 0u);
}

TEST_F(RunnerUpload, AnOutboxSettingNamingAForeignFileIsRefusedAndTheFileLeftAlone) {
  const fs::path bashrc = dir / "home" / ".bashrc";
  std::ofstream(bashrc) << "alias ll='ls -l'\n";
  std::string out;
  EXPECT_EQ(Play("--scene demo --seconds 0 --set outboxFile=" + bashrc.string(), out), 2);
  EXPECT_NE(Stderr().find("setting outboxFile"), std::string::npos) << Stderr();
  std::ifstream in(bashrc);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "alias ll='ls -l'\n");
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir / "home")) files += e.path().filename() != ".bashrc";
  EXPECT_EQ(files, 0u) << "nothing renamed or added beside it";
}

}  // namespace
