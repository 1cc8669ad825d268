#include "TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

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
  // Walks the descriptors of this process and picks the socket by its local port.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int listening = 0;
    socklen_t optLen = sizeof listening;
    // getsockname fails for descriptors that are not sockets, such as files and pipes, which skips
    // them. The port is stored in network byte order, hence ntohs.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
        ntohs(addr.sin_port) != port)
      continue;
    // Accepted connections share the listener's local port; SO_ACCEPTCONN tells the listener apart
    // from them.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) == 0 && listening) listen(fd, SOMAXCONN);
  }
}

}  // namespace

std::string EngineName(Engine engine) { return engine == Engine::Sqlite ? "Sqlite" : "Postgres"; }

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/bxserver-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("cannot create a temp folder");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code does not throw on a file that cannot be removed, which would
  // end the process from inside a destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string FreshDatabase(Engine engine, const TempDir& dir, std::string& whyNot) {
  // Only the path is made here; the file appears when the storage is opened. Two calls with the
  // same dir name the same database.
  if (engine == Engine::Sqlite) return (dir.Path() / "cloud.db").string();
  PgCluster* cluster = PgCluster::Shared(whyNot);
  // A null cluster becomes an empty string, which callers take as the cue to skip.
  return cluster ? cluster->NewDatabase() : std::string();
}

// Returns a fresh value each time, so a test can switch a single limit back on without affecting
// others.
server::ServiceSettings FastSettings() {
  server::ServiceSettings s;
  s.argon2 = server::Argon2Params::Fast();
  s.WithoutRateLimits();
  return s;
}

std::string HttpReply::Header(const std::string& name) const {
  // httplib compares header names without regard to case. When a field is repeated, one of its
  // values is returned.
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string HttpReply::State() const { return Member("state"); }

std::string HttpReply::Member(const std::string& name) const {
  // Also covers text that was not JSON: a discarded value is no object. A member that is a number
  // or null gives "" too.
  if (!json.is_object()) return {};
  const auto it = json.find(name);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string HttpReply::Describe() const {
  if (status == 0) return "no HTTP answer (" + error + ")";
  return "HTTP " + std::to_string(status) + " " + text.substr(0, 300);
}

CpuLoad::CpuLoad(int threads, int maxSeconds) {
  // One deadline is taken before the first thread starts, so all of them stop at the same moment.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this, until] {
      // volatile keeps the compiler from dropping the loop as work without a result.
      volatile std::uint64_t sink = 0;
      while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
        for (int k = 0; k < 10'000; ++k) sink = sink + static_cast<std::uint64_t>(k);
    });
}

CpuLoad::~CpuLoad() {
  // Must come before the joins, or each would last until the deadline.
  stop_ = true;
  for (auto& t : threads_) t.join();
}

namespace {

server::testing::LocalBackend::Options ServerOptions(server::Storage& storage, server::ServiceSettings settings,
                                                     server::Mailer* mailer, std::size_t maxBodyBytes,
                                                     const TestServer::Adjust& adjust) {
  server::testing::LocalBackend::Options o;
  o.storage = &storage;
  o.mailer = mailer;
  o.settings = std::move(settings);
  o.server = server::ServerSettings{};
  o.server.host = "127.0.0.1";
  o.server.port = 0;
  o.server.threads = 8;
  o.server.maxBodyBytes = maxBodyBytes;
  if (adjust) adjust(o.server);
  o.folderPrefix = "bxserver-";
  o.mailFrom = "Brevantix <no-reply@localhost>";
  return o;
}

}  // namespace

TestServer::TestServer(server::Storage& storage, server::ServiceSettings settings, server::Mailer* mailer,
                       std::size_t maxBodyBytes, const Adjust& adjust)
    : backend_(ServerOptions(storage, std::move(settings), mailer, maxBodyBytes, adjust)),
      clock(backend_.clock),
      log(backend_.log) {
  WidenListenBacklog(backend_.Port());
}

namespace {

HttpReply FromResult(const httplib::Result& r) {
  HttpReply reply;
  // No response at all: status keeps its 0 and only error is filled.
  if (!r) {
    reply.error = httplib::to_string(r.error());
    return reply;
  }
  reply.status = r->status;
  reply.text = r->body;
  reply.headers = r->headers;
  // The false turns parse exceptions off, so other text yields a discarded value.
  reply.json = nlohmann::json::parse(reply.text, nullptr, false);
  return reply;
}

}  // namespace

HttpReply TestServer::Post(const std::string& path, const std::string& body) const {
  httplib::Client client("127.0.0.1", Port());
  client.set_read_timeout(30, 0);
  return FromResult(client.Post(path, body, "application/json"));
}

HttpReply TestServer::Get(const std::string& path) const {
  httplib::Client client("127.0.0.1", Port());
  return FromResult(client.Get(path));
}

std::string TestServer::SignIn(const std::string& user, const std::string& password, const std::string& email) const {
  CloudUserDataSignIn req;
  req.userName = user;
  req.password = password;
  req.email = email;
  const auto reply = Post(CloudFunPath::gameSignIn, req.ToJson());
  // A refusal and a missing answer both give "", so a test that needs the reason should use Post.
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

}  // namespace servertest
