// What an operator watches: each metric moves when its event happens, one structured log entry per
// request (with its cause when refused, without secrets), request ids, and gzip replies.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>

#include <any>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "RawClient.h"
#include "TestServer.h"
#include "server/CloudCli.h"
#include "server/Gzip.h"
#include "server/OutboxMailer.h"
#include "server/SecureRandom.h"
#include "server/ServerMetrics.h"
#include "server/SqliteStorage.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace operations_test {  // named: the test files share translation units in unity builds

using Labels = std::map<std::string, std::string>;

std::string Request(const std::string& method, const std::string& path, const std::string& body = "",
                    const std::string& extra = "") {
  std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra;
  if (!body.empty() || method == "POST") r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

std::string LogInBody(const std::string& user, const std::string& password) {
  CloudUserData req;
  req.userName = user;
  req.password = password;
  return req.ToText();
}

// A backend with metrics on, its own outbox and a short SQLite busy wait (so a held lock fails fast).
struct Instance {
  explicit Instance(server::ServiceSettings service = FastSettings(), const TestServer::Adjust& adjust = {})
      : storage(std::make_unique<server::SqliteStorage>((dir.Path() / "cloud.db").string(), 4, 100)),
        outbox(dir.Path() / "outbox", "test@localhost") {
    metrics.WatchOutbox(dir.Path() / "outbox");
    service.metrics = &metrics;
    srv = std::make_unique<TestServer>(*storage, service, &outbox, 64 * 1024, [&](server::ServerSettings& s) {
      s.metrics = &metrics;
      s.accessLog = true;
      s.headTimeoutSeconds = s.bodyTimeoutSeconds = s.keepAliveSeconds = 300;
      if (adjust) adjust(s);
    });
  }
  int Port() const { return srv->Port(); }
  // The reset code of the newest mail in the outbox ("" when there is none).
  std::string LatestCode() const {
    std::filesystem::path newest;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir.Path() / "outbox", ec))
      if (newest.empty() || std::filesystem::last_write_time(f.path()) >= std::filesystem::last_write_time(newest))
        newest = f.path();
    std::ifstream in(newest);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string marker = "reset code is: ";
    const auto at = text.find(marker);
    return at == std::string::npos ? "" : text.substr(at + marker.size(), 4);
  }
  RawResponse Raw(const std::string& request, const std::string& from = "") const {
    RawClient c(Port(), from);
    c.Send(request);
    return c.Read();
  }

  TempDir dir;
  server::ServerMetrics metrics;
  std::unique_ptr<server::Storage> storage;
  server::OutboxMailer outbox;
  std::unique_ptr<TestServer> srv;
};

// The server counts a request once its answer is written, which may be just after the client read it.
double WaitForValue(const server::ServerMetrics& m, const std::string& name, const Labels& labels, double want) {
  double v = m.Value(name, labels);
  for (int i = 0; i < 1000 && v != want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    v = m.Value(name, labels);
  }
  return v;
}

template <class Pred>
bool WaitFor(Pred pred) {
  for (int i = 0; i < 1000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

// Holds the write lock of an SQLite file from another connection, as a backup or a shell would.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  ~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

struct MetricCase {
  const char* event;
  std::function<void(server::ServiceSettings&, server::ServerSettings&)> configure;
  // Returns what must stay alive (an open connection, a held lock) while the metric is read.
  std::function<std::any(Instance&)> act;
  std::string metric;
  Labels labels;
  double want;
};

TEST(Operations, EachMetricMovesWhenItsEventHappens) {
  const std::string big(70 * 1024, 'x');
  const std::vector<MetricCase> cases = {
      {"a log-in is answered", {},
       [](Instance& in) { return std::any(in.srv->LogIn("nobody1", "secret1")); },
       "brevantix_cloud_http_requests_total", {{"path", "/gameLogIn"}, {"status", "200"}}, 1},
      {"its time is observed", {},
       [](Instance& in) { return std::any(in.srv->LogIn("nobody1", "secret1")); },
       "brevantix_cloud_http_request_duration_seconds", {{"path", "/gameLogIn"}}, 1},
      {"an unknown path keeps one series", {},
       [](Instance& in) {
         in.srv->Get("/no/such/file");
         return std::any(in.srv->Get("/another/one"));
       },
       "brevantix_cloud_http_requests_total", {{"path", "other"}, {"status", "404"}}, 2},
      {"a static file", {},
       [](Instance& in) { return std::any(in.srv->Get(CloudFunPath::gameUpdate)); },
       "brevantix_cloud_http_requests_total", {{"path", "static"}, {"status", "200"}}, 1},
      {"a connection is open", {},
       [](Instance& in) {
         auto c = std::make_shared<RawClient>(in.Port());
         c->Send(Request("GET", "/healthz"));
         c->Read();
         return std::any(c);
       },
       "brevantix_cloud_connections_open", {}, 1},
      {"a connection over the per-address cap", [](auto&, server::ServerSettings& s) { s.maxConnectionsPerAddress = 1; },
       [](Instance& in) {
         auto held = std::make_shared<RawClient>(in.Port());
         held->Send(Request("GET", "/healthz"));
         held->Read();
         RawClient refused(in.Port());
         refused.Read();
         return std::any(held);
       },
       "brevantix_cloud_connections_refused_total", {{"cause", "per_address"}}, 1},
      {"a connection over the cap in all", [](auto&, server::ServerSettings& s) { s.maxConnections = 1; },
       [](Instance& in) {
         // In the middle of a request: a full server closes idle connections for newcomers, never this one.
         auto held = std::make_shared<RawClient>(in.Port());
         held->Send("GET /healthz HTTP/1.1\r\nHost: h\r\n");
         WaitFor([&] {
           const auto load = in.srv->Transport().CurrentLoad();
           return load.connections == 1 && load.idleConnections == 0;
         });
         RawClient refused(in.Port(), "127.0.0.2");
         refused.Read();
         return std::any(held);
       },
       "brevantix_cloud_connections_refused_total", {{"cause", "max_connections"}}, 1},
      {"a body over the size limit", {},
       [&](Instance& in) { return std::any(in.Raw(Request("POST", CloudFunPath::gameLogIn, big))); },
       "brevantix_cloud_request_bodies_refused_total", {{"cause", "too_large"}}, 1},
      {"a compressed body", {},
       [](Instance& in) {
         return std::any(in.Raw(Request("POST", CloudFunPath::gameLogIn, "x", "Content-Encoding: gzip\r\n")));
       },
       "brevantix_cloud_request_bodies_refused_total", {{"cause", "content_encoding"}}, 1},
      {"a transfer coding other than chunked", {},
       [](Instance& in) {
         return std::any(in.Raw("POST /gameLogIn HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"));
       },
       "brevantix_cloud_request_bodies_refused_total", {{"cause", "transfer_coding"}}, 1},
      {"log-ins held back per address", [](server::ServiceSettings& s, auto&) { s.passwordChecksPerAddress = {1, 60'000}; },
       [](Instance& in) {
         in.srv->LogIn("nobody1", "secret1");
         return std::any(in.srv->LogIn("nobody1", "secret1"));
       },
       "brevantix_cloud_rate_limit_holds_total", {{"kind", "address:password"}}, 1},
      {"log-ins held back per name", [](server::ServiceSettings& s, auto&) { s.passwordFailuresPerName = {{1, 60'000}}; },
       [](Instance& in) {
         in.srv->LogIn("nobody1", "secret1");
         return std::any(in.srv->LogIn("nobody1", "secret1"));
       },
       "brevantix_cloud_rate_limit_holds_total", {{"kind", "name:password"}}, 1},
      {"a database call fails", {},
       [](Instance& in) {
         auto lock = std::make_shared<WriteLock>(in.dir.Path() / "cloud.db");
         in.srv->SignIn("locked1", "secret1");
         return std::any(lock);
       },
       "brevantix_cloud_storage_errors_total", {{"cause", "unavailable"}}, 1},
      {"a mail waits in the outbox", {},
       [](Instance& in) {
         in.srv->SignIn("mailer1", "secret1", "mailer1@example.com");
         return std::any(in.srv->RequestCode("mailer1", "mailer1@example.com"));
       },
       "brevantix_cloud_outbox_mails_waiting", {}, 1},
      {"a record is stored, its retry is not", {},
       [](Instance& in) {
         const auto id = in.srv->SignIn("runner1", "secret1");
         auto body = CloudSportData{"", id, "Stepper", "PlaneWar", 1, 2, 3, 0}.ToJson();
         body["clientId"] = "play-1";
         in.srv->Post(CloudFunPath::gameAddSportData, body);
         return std::any(in.srv->Post(CloudFunPath::gameAddSportData, body));
       },
       "brevantix_cloud_records_stored_total", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    server::ServiceSettings service = FastSettings();
    server::ServerSettings ignored;
    if (c.configure) c.configure(service, ignored);
    Instance in(service, [&](server::ServerSettings& s) {
      if (c.configure) {
        server::ServiceSettings unused;
        c.configure(unused, s);
      }
    });
    const double before = in.metrics.Value(c.metric, c.labels);
    const auto keep = c.act(in);
    EXPECT_EQ(WaitForValue(in.metrics, c.metric, c.labels, before + c.want), before + c.want);
    EXPECT_NE(in.metrics.Text().find(c.metric), std::string::npos) << "exposed under its name";
  }
}

TEST(Operations, ConnectionsOpenReturnsToZeroWhenTheyClose) {
  Instance in;
  {
    RawClient a(in.Port()), b(in.Port());
    ASSERT_EQ(WaitForValue(in.metrics, "brevantix_cloud_connections_open", {}, 2), 2);
  }
  EXPECT_EQ(WaitForValue(in.metrics, "brevantix_cloud_connections_open", {}, 0), 0);
}

TEST(Operations, PasswordHashesInFlightAreCountedWhileTheyRun) {
  // A hash slow enough to be seen while it runs, however loaded the machine.
  auto service = FastSettings();
  service.argon2 = {64 * 1024, 8, 1};
  Instance in(service);
  const std::string gauge = "brevantix_cloud_password_hashes_in_flight";
  std::thread signIn([&] { in.srv->SignIn("hasher1", "secret1"); });
  EXPECT_TRUE(WaitFor([&] { return in.metrics.Value(gauge) == 1; }));
  signIn.join();
  EXPECT_EQ(in.metrics.Value(gauge), 0);
}

TEST(Operations, MetricsStayOffThePublicPortUnlessAsked) {
  {
    Instance in;
    EXPECT_EQ(in.srv->Get("/metrics").status, 404);
  }
  Instance asked({}, [](server::ServerSettings& s) { s.metricsOnPublicPort = true; });
  asked.srv->LogIn("nobody1", "secret1");
  ASSERT_EQ(WaitForValue(asked.metrics, "brevantix_cloud_http_requests_total", {{"path", "/gameLogIn"}, {"status", "200"}}, 1), 1);
  const auto page = asked.srv->Get("/metrics");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.Header("Content-Type").find("text/plain"), std::string::npos);
  EXPECT_NE(page.text.find("brevantix_cloud_http_requests_total{path=\"/gameLogIn\",status=\"200\"} 1"), std::string::npos)
      << page.text;
}

TEST(Operations, ReadyzSaysReadyWhileTheStorageTakesWrites) {
  Instance in;
  const auto ready = in.srv->Get("/readyz");
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.Member("status"), "ready");
  EXPECT_EQ(in.srv->Get("/healthz").Member("status"), "ok");
  EXPECT_EQ(in.srv->Post("/readyz", std::string("{}")).status, 404) << "GET only, like /healthz";
}

TEST(Operations, AMetricsAddressThatIsNoAddressIsAUsageError) {
  TempDir dir;
  const std::string db = (dir.Path() / "cloud.db").string();
  for (const char* bad : {"9187", "localhost:", ":9187", "127.0.0.1:99999"}) {
    const char* argv[] = {"brevantix-cloud", "--metrics-listen", bad, "--db", db.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(server::CloudCli::Run(5, argv, out, err), 2) << bad;
    EXPECT_NE(err.str().find("--metrics-listen wants HOST:PORT"), std::string::npos) << err.str();
  }
}

// ---- the request log

TEST(Operations, OneLogEntryPerRequestWithItsFields) {
  Instance in;
  const auto reply = in.Raw(Request("POST", CloudFunPath::gameLogIn, LogInBody("nobody1", "secret1")));
  ASSERT_EQ(reply.status, 200);
  ASSERT_TRUE(WaitFor([&] { return in.srv->log.Requests().size() == 1; }));
  const auto e = in.srv->log.Requests()[0];
  EXPECT_FALSE(e.requestId.empty());
  EXPECT_EQ(e.requestId, reply.Header("x-request-id"));
  EXPECT_EQ(e.client, "127.0.0.1");
  EXPECT_EQ(e.method, "POST");
  EXPECT_EQ(e.path, CloudFunPath::gameLogIn);
  EXPECT_EQ(e.status, 200);
  EXPECT_GT(e.durationMs, 0);
  EXPECT_EQ(e.bytes, reply.body.size());
  EXPECT_EQ(e.cause, "");

  // The JSON line carries the same, as JSON.
  const auto j = nlohmann::json::parse(server::ServerLog::RequestJson(e));
  EXPECT_EQ(j["msg"], "request");
  EXPECT_EQ(j["requestId"], e.requestId);
  EXPECT_EQ(j["client"], "127.0.0.1");
  EXPECT_EQ(j["path"], CloudFunPath::gameLogIn);
  EXPECT_EQ(j["status"], 200);
  EXPECT_TRUE(j["durationMs"].is_number());
  EXPECT_FALSE(j.contains("cause"));
}

TEST(Operations, ARefusedRequestLogsItsCause) {
  struct Case {
    const char* what;
    std::function<void(server::ServiceSettings&)> configure;
    std::function<int(Instance&)> act;
    int status;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {"rate limited", [](auto& s) { s.passwordChecksPerAddress = {1, 60'000}; },
       [](Instance& in) {
         in.srv->LogIn("nobody1", "secret1");
         return in.srv->LogIn("nobody1", "secret1").status;
       },
       429, "rate_limit:address:password"},
      {"the database is locked", {},
       [](Instance& in) {
         WriteLock lock(in.dir.Path() / "cloud.db");
         return in.Raw(Request("POST", CloudFunPath::gameSignIn, LogInBody("locked1", "secret1"))).status;
       },
       503, "storage:unavailable"},
      {"a body too large", {},
       [](Instance& in) {
         return in.Raw(Request("POST", CloudFunPath::gameLogIn, std::string(70 * 1024, 'x'))).status;
       },
       413, "payload_too_large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto service = FastSettings();
    if (c.configure) c.configure(service);
    Instance in(service);
    EXPECT_EQ(c.act(in), c.status);
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& e : in.srv->log.Requests())
        if (e.status == c.status) return true;
      return false;
    }));
    for (const auto& e : in.srv->log.Requests())
      if (e.status == c.status) {
        EXPECT_EQ(e.cause, c.cause);
      }
  }
}

TEST(Operations, NoSecretOrAccountIdReachesTheLog) {
  Instance in;
  const std::string password = "Pa55-unique-word", email = "gina@example.com";
  const auto id = in.srv->SignIn("gina1", password, email);
  ASSERT_FALSE(id.empty());
  in.srv->LogIn("gina1", password);
  auto body = CloudSportData{"", id, "Stepper", "PlaneWar", 1, 2, 3, 0}.ToJson();
  body["clientId"] = "play-secret-42";
  in.srv->Post(CloudFunPath::gameAddSportData, body);
  in.srv->Post(CloudFunPath::gameGetSportData, CloudGetData{id, "Stepper", "year", 0, INT64_MAX}.ToJson());
  in.srv->RequestCode("gina1", email);
  const auto code = in.LatestCode();
  ASSERT_EQ(code.size(), 4u);
  in.srv->Reset("gina1", email, code, "New-" + password);
  ASSERT_TRUE(WaitFor([&] { return in.srv->log.Requests().size() >= 6; }));
  for (const auto& line : in.srv->log.Lines()) {
    for (const std::string& secret : {password, email, id, std::string("play-secret-42")})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(line.find("\"" + code + "\""), std::string::npos) << line;
  }
}

TEST(Operations, ARequestIdFromATrustedProxyIsKeptAndNoOtherOne) {
  struct Case {
    const char* what;
    std::string from;
    std::string id;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"from the proxy", "127.0.0.1", "3f2a9c41b0e7d6a5", true},
      {"from a client", "127.0.0.2", "3f2a9c41b0e7d6a5", false},
      {"not a token", "127.0.0.1", "a b\"c", false},
      {"too long", "127.0.0.1", std::string(65, 'a'), false},
  };
  Instance in({}, [](server::ServerSettings& s) { s.trustedProxies = {"127.0.0.1"}; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = in.Raw(Request("GET", "/healthz", "", "X-Request-Id: " + c.id + "\r\n"), c.from);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("x-request-id") == c.id, c.kept) << r.Header("x-request-id");
    EXPECT_FALSE(r.Header("x-request-id").empty());
  }
}

TEST(Operations, JournalEntriesCarryTheRequestFields) {
  server::RequestEntry e{"id-7", "203.0.113.9", "POST", "/gameLogIn", 429, 1.5, 88, false, "rate_limit:address:password"};
  const auto fields = server::ServerLog::JournalFields(e);
  ASSERT_FALSE(fields.empty());
  EXPECT_TRUE(fields[0].starts_with("MESSAGE=203.0.113.9 POST /gameLogIn 429"));
  for (const char* f : {"REQUEST_ID=id-7", "CLIENT_ADDRESS=203.0.113.9", "HTTP_METHOD=POST", "HTTP_PATH=/gameLogIn",
                        "HTTP_STATUS=429", "DURATION_MS=1.500", "RESPONSE_BYTES=88",
                        "REFUSAL_CAUSE=rate_limit:address:password"})
    EXPECT_NE(std::find(fields.begin(), fields.end(), f), fields.end()) << f;
  e.cause.clear();
  for (const auto& f : server::ServerLog::JournalFields(e)) EXPECT_FALSE(f.starts_with("REFUSAL_CAUSE=")) << f;
}

// systemd names the journal stream it connected stderr to; only that very stream means the journal.
TEST(Operations, TheJournalIsUsedOnlyWhenStderrIsItsStream) {
  struct stat st {};
  ASSERT_EQ(fstat(STDERR_FILENO, &st), 0);
  const std::string mine = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  const char* saved = std::getenv("JOURNAL_STREAM");
  const std::string keep = saved ? saved : "";
  const std::vector<std::pair<std::string, bool>> cases = {
      {mine, true}, {std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1), false}, {"", false},
      {"garbage", false}};
  for (const auto& [value, journal] : cases) {
    setenv("JOURNAL_STREAM", value.c_str(), 1);
    EXPECT_EQ(server::ServerLog::StderrIsJournal(), journal) << value;
  }
  unsetenv("JOURNAL_STREAM");
  EXPECT_FALSE(server::ServerLog::StderrIsJournal());
  if (saved) setenv("JOURNAL_STREAM", keep.c_str(), 1);
}

TEST(Operations, ALogLineStaysJsonWhateverThePathHolds) {
  server::RequestEntry e{"id", "::1", "GET", "/a\"b\\c\x01\xff", 404, 0.1, 0, false, ""};
  const auto j = nlohmann::json::parse(server::ServerLog::RequestJson(e), nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << server::ServerLog::RequestJson(e);
  EXPECT_EQ(j["path"].get<std::string>().substr(0, 6), "/a\"b\\c");
}

// ---- gzip

TEST(Operations, AcceptEncodingIsReadAsHttpSaysIt) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"gzip", true},          {"gzip, deflate, br", true}, {"deflate, gzip;q=0.5", true}, {"GZIP", true},
      {"x-gzip", true},        {"*", true},                 {"gzip;q=0", false},          {"gzip; q=0.000", false},
      {"deflate", false},      {"", false},                 {"*;q=0", false},             {"gzip;q=0, *", false},
      {"identity", false},     {"gzip;q=0.001", true},
  };
  for (const auto& [header, want] : cases) EXPECT_EQ(server::AcceptsGzip(header), want) << header;
}

std::string Gunzip(const std::string& packed, std::size_t size) {
  std::string out(size, '\0');
  auto* d = libdeflate_alloc_decompressor();
  std::size_t n = 0;
  const auto rc = libdeflate_gzip_decompress(d, packed.data(), packed.size(), out.data(), out.size(), &n);
  libdeflate_free_decompressor(d);
  if (rc != LIBDEFLATE_SUCCESS) return "<not gzip>";
  out.resize(n);
  return out;
}

TEST(Operations, AYearOfRecordsIsSentCompressedToClientsThatAcceptGzip) {
  Instance in;
  const auto id = in.srv->SignIn("runner1", "secret1");
  for (int i = 0; i < 200; ++i) {
    in.srv->clock.Advance(3600'000);
    ASSERT_EQ(in.storage->AddSportRecord(CloudSportData{server::SecureRandom::Hex(16), id, "Stepper", "PlaneWar",
                                                        i, 2 * i, 60 + i, in.srv->clock.NowMs()},
                                         "c" + std::to_string(i), {})
                  .kind,
              server::AddResult::Kind::Stored);
  }
  const auto query = CloudGetData{id, "Stepper", "year", 0, INT64_MAX}.ToText();
  const auto plain = in.Raw(Request("POST", CloudFunPath::gameGetSportData, query));
  ASSERT_EQ(plain.status, 200);
  EXPECT_EQ(plain.Header("content-encoding"), "");
  EXPECT_EQ(plain.Header("vary"), "Accept-Encoding");
  const auto packed = in.Raw(Request("POST", CloudFunPath::gameGetSportData, query, "Accept-Encoding: gzip, br\r\n"));
  ASSERT_EQ(packed.status, 200);
  EXPECT_EQ(packed.Header("content-encoding"), "gzip");
  EXPECT_EQ(Gunzip(packed.body, plain.body.size() + 64), plain.body);
  EXPECT_LE(packed.body.size() * 4, plain.body.size()) << "a quarter of the bytes at most";
  EXPECT_EQ(nlohmann::json::parse(plain.body)["affectedDocs"], 200);

  // Small replies, refused gzip and a server told not to compress: as they are.
  const auto small = in.Raw(Request("POST", CloudFunPath::gameLogIn, LogInBody("runner1", "secret1"), "Accept-Encoding: gzip\r\n"));
  EXPECT_EQ(small.Header("content-encoding"), "");
  const auto refused = in.Raw(Request("POST", CloudFunPath::gameGetSportData, query, "Accept-Encoding: gzip;q=0\r\n"));
  EXPECT_EQ(refused.body, plain.body);
  ASSERT_TRUE(WaitFor([&] { return in.srv->log.Requests().size() >= 5; }));
  int logged = 0;
  for (const auto& e : in.srv->log.Requests())
    if (e.gzip) {
      ++logged;
      EXPECT_EQ(e.bytes, packed.body.size());
    }
  EXPECT_EQ(logged, 1);
}

TEST(Operations, NoGzipWhenTheServerIsToldNotTo) {
  Instance in({}, [](server::ServerSettings& s) { s.gzip = false; });
  const auto id = in.srv->SignIn("runner1", "secret1");
  for (int i = 0; i < 40; ++i)
    in.storage->AddSportRecord(CloudSportData{"r" + std::to_string(i), id, "Stepper", "PlaneWar", i, 2, 3, i}, "", {});
  const auto r = in.Raw(Request("POST", CloudFunPath::gameGetSportData,
                                CloudGetData{id, "Stepper", "year", 0, INT64_MAX}.ToText(), "Accept-Encoding: gzip\r\n"));
  ASSERT_EQ(r.status, 200);
  EXPECT_GT(r.body.size(), server::kGzipMinBytes);
  EXPECT_EQ(r.Header("content-encoding"), "");
}

}  // namespace operations_test
}  // namespace servertest
