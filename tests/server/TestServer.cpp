#include "TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "PgCluster.h"
#include "wire/CloudRecords.h"

namespace servertest {

namespace {

// cpp-httplib 0.11 listens with a backlog of 5, fixed when the library was built. Sixteen
// simultaneous connects overflow it; the kernel then falls back to SYN cookies, and a handshake
// whose cookie fails is reset before the server sees a byte: the client gets no answer at all.
// A listening socket takes a new backlog from a second listen(), so the harness widens it to
// keep the race tests about the service rather than about that queue.
void WidenListenBacklog(int port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int listening = 0;
    socklen_t optLen = sizeof listening;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
        ntohs(addr.sin_port) != port)
      continue;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) == 0 && listening) listen(fd, SOMAXCONN);
  }
}

}  // namespace

std::string EngineName(Engine engine) { return engine == Engine::Sqlite ? "Sqlite" : "Postgres"; }

TempDir::TempDir() {
  char tmpl[] = "/tmp/bxserver-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("cannot create a temp folder");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FreshDatabase(Engine engine, const TempDir& dir, std::string& whyNot) {
  if (engine == Engine::Sqlite) return (dir.Path() / "cloud.db").string();
  PgCluster* cluster = PgCluster::Shared(whyNot);
  return cluster ? cluster->NewDatabase() : std::string();
}

server::ServiceSettings FastSettings() {
  server::ServiceSettings s;
  s.argon2 = server::Argon2Params::Fast();
  s.WithoutRateLimits();
  return s;
}

std::string HttpReply::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string HttpReply::State() const { return Member("state"); }

std::string HttpReply::Member(const std::string& name) const {
  if (!json.is_object()) return {};
  const auto it = json.find(name);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string HttpReply::Describe() const {
  if (status == 0) return "no HTTP answer (" + error + ")";
  return "HTTP " + std::to_string(status) + " " + text.substr(0, 300);
}

CpuLoad::CpuLoad(int threads, int maxSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this, until] {
      volatile std::uint64_t sink = 0;
      while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
        for (int k = 0; k < 10'000; ++k) sink = sink + static_cast<std::uint64_t>(k);
    });
}

CpuLoad::~CpuLoad() {
  stop_ = true;
  for (auto& t : threads_) t.join();
}

TestServer::TestServer(server::Storage& storage, server::ServiceSettings settings, server::Mailer* mailer,
                       std::size_t maxBodyBytes, const Adjust& adjust) {
  staticDir_ = dir.Path() / "static";
  outbox_ = std::make_unique<server::OutboxMailer>(dir.Path() / "outbox", "Brevantix <no-reply@localhost>");
  service_ = std::make_unique<server::CloudService>(storage, mailer ? *mailer : *outbox_, clock, log.Log(),
                                                    std::move(settings));
  server::ServerSettings ss;
  ss.host = "127.0.0.1";
  ss.port = 0;
  ss.threads = 8;
  ss.maxBodyBytes = maxBodyBytes;
  ss.staticDir = staticDir_;
  if (adjust) adjust(ss);
  server::CloudServer::EnsureDefaultManifest(staticDir_, log.Log());
  server_ = std::make_unique<server::CloudServer>(*service_, log.Log(), ss);
  port_ = server_->Bind();
  if (port_ < 0) throw std::runtime_error("test server cannot bind");
  WidenListenBacklog(port_);
  thread_ = std::thread([this] { server_->Listen(); });
}

TestServer::~TestServer() { StopAndWait(); }

void TestServer::StopAndWait() {
  server_->Stop();
  if (thread_.joinable()) thread_.join();
}

namespace {

HttpReply FromResult(const httplib::Result& r) {
  HttpReply reply;
  if (!r) {
    reply.error = httplib::to_string(r.error());
    return reply;
  }
  reply.status = r->status;
  reply.text = r->body;
  reply.headers = r->headers;
  reply.json = nlohmann::json::parse(reply.text, nullptr, false);
  return reply;
}

}  // namespace

HttpReply TestServer::Post(const std::string& path, const std::string& body) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(30, 0);
  return FromResult(client.Post(path, body, "application/json"));
}

HttpReply TestServer::Get(const std::string& path) const {
  httplib::Client client("127.0.0.1", port_);
  return FromResult(client.Get(path));
}

std::string TestServer::SignIn(const std::string& user, const std::string& password, const std::string& email) const {
  CloudUserDataSignIn req;
  req.userName = user;
  req.password = password;
  req.email = email;
  const auto reply = Post(CloudFunPath::gameSignIn, req.ToJson());
  if (reply.State() != E_LogInState::signin_success) return {};
  return reply.Member("_id");
}

HttpReply TestServer::RequestCode(const std::string& user, const std::string& email) const {
  CloudUserData req;
  req.userName = user;
  req.email = email;
  return Post(CloudFunPath::gameSendRetrievalCode, req.ToJson());
}

HttpReply TestServer::Reset(const std::string& user, const std::string& email, const std::string& code,
                            const std::string& password) const {
  CloudUserData req;
  req.userName = user;
  req.email = email;
  req.retrievalCode = code;
  req.password = password;
  return Post(CloudFunPath::gameRetrievalPassward, req.ToJson());
}

HttpReply TestServer::LogIn(const std::string& user, const std::string& password) const {
  CloudUserData req;
  req.userName = user;
  req.password = password;
  return Post(CloudFunPath::gameLogIn, req.ToJson());
}

std::vector<std::string> TestServer::Outbox() const {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "outbox", ec))
    if (e.path().extension() == ".eml") files.push_back(e.path());
  // Names start with a second-resolution stamp; the modification time orders within a second.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
  });
  std::vector<std::string> out;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

std::string TestServer::LatestCode() const {
  const auto mails = Outbox();
  if (mails.empty()) return {};
  std::smatch m;
  static const std::regex code("reset code is: ([A-Z0-9]+)");
  return std::regex_search(mails.back(), m, code) ? m[1].str() : std::string();
}

}  // namespace servertest
