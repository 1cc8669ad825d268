// The HTTP transport against hostile and broken clients, with raw sockets on 127.0.0.1: slow
// and idle connections, malformed and oversized messages, pipelining, connection caps, bodies in
// memory, and the forwarded client address behind a proxy.
#include <gtest/gtest.h>

#include <thread>

#include "RawClient.h"
#include "TestServer.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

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

std::string StateOf(const RawResponse& r) {
  const auto j = nlohmann::json::parse(r.body, nullptr, false);
  return j.is_object() && j.contains("state") && j["state"].is_string() ? j["state"].get<std::string>() : "";
}

std::string ErrorOf(const RawResponse& r) {
  const auto j = nlohmann::json::parse(r.body, nullptr, false);
  return j.is_object() && j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : "";
}

// Waits (bounded) until the server's load satisfies pred.
template <class Pred>
bool WaitForLoad(const TestServer& srv, Pred pred) {
  for (int i = 0; i < 3000; ++i) {
    if (pred(srv.Transport().CurrentLoad())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = server::Storage::Open((dir.Path() / "cloud.db").string(), 4);
    Start();
  }
  // Deadlines far beyond any wait of the tests: an answer that comes, came without waiting for one.
  void Start(const TestServer::Adjust& more = {}, server::ServiceSettings service = FastSettings()) {
    srv.reset();
    srv = std::make_unique<TestServer>(*storage, service, nullptr, 64 * 1024, [&](server::ServerSettings& s) {
      s.headTimeoutSeconds = s.bodyTimeoutSeconds = s.keepAliveSeconds = 300;
      s.threads = 4;
      if (more) more(s);
    });
  }
  int Port() const { return srv->Port(); }
  bool Healthy() const {
    RawClient c(Port());
    c.Send(Request("GET", "/healthz"));
    return c.Read().status == 200;
  }

  TempDir dir;
  std::unique_ptr<server::Storage> storage;
  std::unique_ptr<TestServer> srv;
};

TEST_F(Transport, PipelinedRequestsAreAllAnsweredInOrder) {
  RawClient c(Port());
  ASSERT_TRUE(c.Send(Request("GET", "/healthz") + Request("POST", CloudFunPath::gameLogIn, LogInBody("nobody", "secret1")) +
                     Request("GET", CloudFunPath::gameUpdate) + Request("GET", "/no/such/file") +
                     Request("POST", CloudFunPath::gameLogIn, LogInBody("nobody", "secret2"))));
  const auto health = c.Read();
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, R"({"status":"ok"})");
  const auto login = c.Read();
  EXPECT_EQ(login.status, 200);
  EXPECT_EQ(StateOf(login), E_LogInState::login_fail);
  const auto manifest = c.Read();
  EXPECT_EQ(manifest.status, 200);
  EXPECT_NE(manifest.body.find("\"version\": \"2\""), std::string::npos) << manifest.body;
  EXPECT_EQ(c.Read().status, 404);
  EXPECT_EQ(StateOf(c.Read()), E_LogInState::login_fail);
  // The connection stays usable.
  c.Send(Request("GET", "/healthz"));
  EXPECT_EQ(c.Read().status, 200);
}

TEST_F(Transport, MalformedMessagesGetA4xxAndTheConnectionClosedAtOnce) {
  const std::string huge(20'000, 'a');
  std::string manyFields;
  for (int i = 0; i < 2000; ++i) manyFields += "X-F" + std::to_string(i) + ": v\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"two different Content-Length", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n{}{}{}", 400},
      {"negative Content-Length", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n", 400},
      {"Content-Length beyond 64 bits", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
      {"Content-Length of a terabyte", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: 1000000000000\r\n\r\n", 413},
      {"Content-Length that is no number", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: 12abc\r\n\r\n", 400},
      {"Content-Length beside chunked", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400},
      {"a huge header field", "GET /healthz HTTP/1.1\r\nHost: h\r\nX-Big: " + huge + "\r\n\r\n", 431},
      {"too many header fields", "GET /healthz HTTP/1.1\r\nHost: h\r\n" + manyFields + "\r\n", 431},
      {"a chunk size that is no number", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", 400},
      {"a chunk longer than its size", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcdef\r\n0\r\n\r\n", 400},
      {"a transfer coding other than chunked", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\nabc", 400},
      {"an HTTP/0.9 request", "GET /healthz\r\n\r\n", 400},
      {"a request line without a version", "GET /healthz HTTP/\r\n\r\n", 400},
      {"a TLS hello on the plain port", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 16), 400},
      {"a NUL in a header value", std::string("GET /healthz HTTP/1.1\r\nHost: h\0x\r\n\r\n", 36), 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(Port());
    ASSERT_TRUE(client.Send(c.bytes));
    const auto reply = client.Read();
    EXPECT_EQ(reply.status, c.status);
    EXPECT_FALSE(ErrorOf(reply).empty()) << reply.body;
    EXPECT_EQ(reply.Header("connection"), "close");
    EXPECT_TRUE(client.ClosedByPeer());
  }
  EXPECT_TRUE(Healthy());
  EXPECT_FALSE(storage->FindAccountByName("nobody"));
}

TEST_F(Transport, RequestLineAndFieldsAreReadAsHttpRequires) {
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  const std::string login = LogInBody("nobody", "secret1");
  const std::vector<Case> cases = {
      {"no Host in HTTP/1.1", "GET /healthz HTTP/1.1\r\n\r\n", 400},
      {"two Host fields", "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"no Host in HTTP/1.0", "GET /healthz HTTP/1.0\r\n\r\n", 200},
      {"an absolute-form target", "GET http://127.0.0.1/healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200},
      {"an absolute-form function call", "POST HTTP://127.0.0.1:1/gameLogIn?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                             std::to_string(login.size()) + "\r\n\r\n" + login, 200},
      {"HTTP/2.0", "GET /healthz HTTP/2.0\r\nHost: h\r\n\r\n", 505},
      {"HTTP/1.2", "GET /healthz HTTP/1.2\r\nHost: h\r\n\r\n", 505},
      {"an unknown method", "FROB /healthz HTTP/1.1\r\nHost: h\r\n\r\n", 501},
      {"a WebDAV method", "PROPFIND /healthz HTTP/1.1\r\nHost: h\r\n\r\n", 501},
      {"a known method the path does not take", "PATCH /healthz HTTP/1.1\r\nHost: h\r\n\r\n", 404},
      {"an expectation other than 100-continue", "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nExpect: 200-ok\r\nContent-Length: " +
                                                     std::to_string(login.size()) + "\r\n\r\n" + login, 417},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(Port());
    ASSERT_TRUE(client.Send(c.bytes));
    const auto reply = client.Read();
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (c.status >= 400) {
      EXPECT_FALSE(ErrorOf(reply).empty()) << reply.body;
    }
  }
  EXPECT_TRUE(Healthy());
}

TEST_F(Transport, ARequestNamingAMemberTwiceIsRefused) {
  const auto signIn = [&](const std::string& body) {
    RawClient c(Port());
    c.Send(Request("POST", CloudFunPath::gameSignIn, body));
    return StateOf(c.Read());
  };
  // Whichever copy a reader took, the two would disagree on the account.
  EXPECT_EQ(signIn(R"({"userName":"first1","password":"secret1","userName":"second"})"), E_LogInState::signin_fail);
  EXPECT_EQ(signIn(R"({"userName":"third1","password":"secret1","x":{"a":1,"a":2}})"), E_LogInState::signin_fail);
  EXPECT_FALSE(storage->FindAccountByName("first1"));
  EXPECT_FALSE(storage->FindAccountByName("second"));
  EXPECT_FALSE(storage->FindAccountByName("third1"));
  // The same name in sibling objects is no repetition.
  EXPECT_EQ(signIn(R"({"userName":"fourth","password":"secret1","x":[{"a":1},{"a":2}]})"), E_LogInState::signin_success);
}

TEST_F(Transport, EqualRepeatedContentLengthsAreOneLength) {
  const auto body = LogInBody("nobody", "secret1");
  RawClient c(Port());
  c.Send("POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(StateOf(c.Read()), E_LogInState::login_fail);
}

TEST_F(Transport, ChunkedBodiesWithinTheLimitAreDecoded) {
  srv->SignIn("chunky", "secret1");
  const auto body = LogInBody("chunky", "secret1");
  std::string chunked;
  for (std::size_t i = 0; i < body.size(); i += 7) {
    const auto piece = body.substr(i, 7);
    char size[16];
    std::snprintf(size, sizeof size, "%zx", piece.size());
    chunked += std::string(size) + "\r\n" + piece + "\r\n";
  }
  RawClient c(Port());
  c.Send("POST /gameLogIn HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked + "0\r\n\r\n");
  const auto reply = c.Read();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(StateOf(reply), E_LogInState::login_success);
}

TEST_F(Transport, AnEndlessChunkedBodyIsRefusedEarly) {
  RawClient c(Port());
  ASSERT_TRUE(c.Send("POST /gameAddSportData HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"));
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  const std::size_t planned = 300u << 20;
  std::size_t sent = 0;
  std::string pending;
  // Writes until the server answers (or 300 MiB went out); every wait is bounded.
  for (int waits = 0; sent < planned && waits < 3000 && !c.Readable(0);) {
    if (pending.empty()) pending = chunk;
    const std::size_t n = c.SendSome(pending);
    if (n == 0) {
      ++waits;
      if (c.Readable(10)) break;
      continue;
    }
    sent += n;
    pending.erase(0, n);
  }
  const auto reply = c.Read();
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(ErrorOf(reply), "payload_too_large");
  // The socket buffers on both sides hold a few MiB at most.
  EXPECT_LT(sent, 64u << 20);
  EXPECT_TRUE(c.ClosedByPeer());
  EXPECT_TRUE(Healthy());
}

TEST_F(Transport, CompressedBodiesAreRefusedUndecoded) {
  // A gzip bomb's size on the wire says nothing about its decoded size: it is never opened.
  std::string bomb = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03";
  bomb += std::string(61'000, '\x01');
  for (const char* coding : {"gzip", "deflate", "br", "identity, gzip"}) {
    SCOPED_TRACE(coding);
    RawClient c(Port());
    c.Send(Request("POST", CloudFunPath::gameAddSportData, bomb, std::string("Content-Encoding: ") + coding + "\r\n"));
    const auto reply = c.Read();
    EXPECT_EQ(reply.status, 415);
    EXPECT_EQ(ErrorOf(reply), "unsupported_media_type");
    EXPECT_TRUE(c.ClosedByPeer());
  }
  RawClient chunkedGzip(Port());
  chunkedGzip.Send("POST /gameAddSportData HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nxxxxx\r\n0\r\n\r\n");
  EXPECT_EQ(chunkedGzip.Read().status, 501);
  // "identity" is no coding at all.
  RawClient plain(Port());
  plain.Send(Request("POST", CloudFunPath::gameLogIn, LogInBody("nobody", "secret1"), "Content-Encoding: identity\r\n"));
  EXPECT_EQ(StateOf(plain.Read()), E_LogInState::login_fail);
}

TEST_F(Transport, ExpectContinueIsAnsweredBeforeTheBody) {
  const auto body = LogInBody("nobody", "secret1");
  RawClient c(Port());
  c.Send("POST /gameLogIn HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n");
  EXPECT_EQ(c.Read().status, 100);
  c.Send(body);
  EXPECT_EQ(StateOf(c.Read()), E_LogInState::login_fail);
  // Too large: the final answer comes instead of the invitation.
  RawClient big(Port());
  big.Send("POST /gameLogIn HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 100000\r\n\r\n");
  EXPECT_EQ(big.Read().status, 413);
}

TEST_F(Transport, HeadAnswersCarryNoBody) {
  RawClient c(Port());
  c.Send(Request("HEAD", CloudFunPath::gameUpdate) + Request("HEAD", "/healthz") + Request("GET", "/healthz"));
  const auto manifest = c.Read(30'000, true);
  EXPECT_EQ(manifest.status, 200);
  EXPECT_GT(std::stoul(manifest.Header("content-length")), 0u);
  EXPECT_EQ(manifest.Header("cache-control"), "no-cache");
  EXPECT_EQ(manifest.Header("content-type"), "application/json");
  const auto health = c.Read(30'000, true);
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.Header("content-length"), "15");
  // Had either carried a body, this answer would not parse.
  const auto get = c.Read();
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.body, R"({"status":"ok"})");
}

TEST_F(Transport, BodiesInMemoryAtOnceAreBounded) {
  Start([](server::ServerSettings& s) { s.maxBufferedBodyBytes = 256 * 1024; });
  srv->SignIn("holder", "secret1");
  const auto user = storage->FindAccountByName("holder")->id;
  auto upload = CloudSportData{"", user, "Stepper", "PlaneWar", 1, 2, 3, 0}.ToJson();
  upload["pad"] = std::string(60'000, 'p');
  const std::string body = upload.dump();
  // Four bodies that stop one byte short hold four fifths of the budget.
  std::vector<RawClient> held;
  for (int i = 0; i < 4; ++i) {
    held.emplace_back(Port());
    const auto whole = Request("POST", CloudFunPath::gameAddSportData, body);
    held.back().Send(whole.substr(0, whole.size() - 1));
  }
  ASSERT_TRUE(WaitForLoad(*srv, [&](const auto& l) { return l.bufferedBodyBytes >= 4 * (body.size() - 1); }));
  RawClient late(Port());
  late.Send(Request("POST", CloudFunPath::gameAddSportData, body));
  const auto refused = late.Read();
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.Header("retry-after"), "1");
  // Small bodies still fit, and finished bodies give their share back.
  RawClient small(Port());
  small.Send(Request("POST", CloudFunPath::gameLogIn, LogInBody("holder", "secret1")));
  EXPECT_EQ(StateOf(small.Read()), E_LogInState::login_success);
  for (auto& h : held) {
    h.Send(body.substr(body.size() - 1));
    EXPECT_EQ(StateOf(h.Read()), E_CloudDataState::add_success);
  }
  ASSERT_TRUE(WaitForLoad(*srv, [](const auto& l) { return l.bufferedBodyBytes == 0; }));
  RawClient again(Port());
  again.Send(Request("POST", CloudFunPath::gameAddSportData, body));
  EXPECT_EQ(StateOf(again.Read()), E_CloudDataState::add_success);
}

TEST_F(Transport, SlowClientsDoNotStarveOthers) {
  const long fds = RaiseDescriptorLimit();
  // Both ends of every socket live in this process.
  const int slow = static_cast<int>(std::min<long>(1000, (fds - 200) / 2));
  ASSERT_GE(slow, 100) << "too few file descriptors";
  srv->SignIn("patient", "secret1");
  // Spread over several loopback addresses, each below the per-address cap: the attack of many.
  std::vector<RawClient> clients;
  for (int i = 0; i < slow; ++i) {
    clients.emplace_back(Port(), "127.0.1." + std::to_string(2 + i % 100));
    ASSERT_TRUE(clients.back().Connected()) << i;
  }
  ASSERT_TRUE(WaitForLoad(*srv, [&](const auto& l) { return l.connections >= slow; }));
  // Half stall in the head, half in the body.
  const std::string head = "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: 500\r\n\r\n";
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < slow; ++i) {
      const std::string bytes = i % 2 ? (round == 0 ? head : "x") : std::string(1, "POST /gameLogIn"[round]);
      clients[i].Send(bytes);
    }
    EXPECT_TRUE(Healthy()) << "round " << round;
    RawClient login(Port(), "127.0.0.1");
    login.Send(Request("POST", CloudFunPath::gameLogIn, LogInBody("patient", "secret1")));
    EXPECT_EQ(StateOf(login.Read()), E_LogInState::login_success) << "round " << round;
    EXPECT_EQ(srv->Transport().CurrentLoad().connections >= slow, true);
  }
}

TEST_F(Transport, TheHeadHasOneDeadlineHoweverTheBytesTrickle) {
  Start([](server::ServerSettings& s) { s.headTimeoutSeconds = 1; s.bodyTimeoutSeconds = 1; });
  std::string head = "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nX-Slow: ";
  head.append(200, 'a');
  const std::string withBody = "POST /gameLogIn HTTP/1.1\r\nHost: h\r\nContent-Length: 200\r\n\r\n";
  for (const bool inBody : {false, true}) {
    SCOPED_TRACE(inBody ? "body" : "head");
    RawClient c(Port());
    if (inBody) c.Send(withBody);
    // A byte every 50 ms would keep a per-read time-out from ever firing; the whole-phase one
    // closes the connection long before the 200 bytes (10 s) are through.
    bool closed = false;
    for (std::size_t i = 0; i < 200 && !closed; ++i) {
      c.Send(std::string(1, inBody ? 'b' : head[i]));
      closed = c.ClosedByPeer(50);
    }
    EXPECT_TRUE(closed);
  }
  EXPECT_TRUE(Healthy());
}

TEST_F(Transport, KeepAliveClientsDoNotHoldTheWorkers) {
  srv->SignIn("waiting", "secret1");
  std::vector<RawClient> idle;
  for (int i = 0; i < 200; ++i) {
    idle.emplace_back(Port(), "127.0.2." + std::to_string(2 + i % 20));
    idle.back().Send(Request("GET", "/healthz"));
  }
  for (auto& c : idle) ASSERT_EQ(c.Read().status, 200);
  // 200 open connections, 4 workers: the next client is still served, and so are the idle ones.
  RawClient login(Port());
  login.Send(Request("POST", CloudFunPath::gameLogIn, LogInBody("waiting", "secret1")));
  EXPECT_EQ(StateOf(login.Read()), E_LogInState::login_success);
  for (auto& c : idle) {
    c.Send(Request("POST", CloudFunPath::gameLogIn, LogInBody("waiting", "wrong-pw")));
    EXPECT_EQ(StateOf(c.Read()), E_LogInState::login_fail);
  }
}

TEST_F(Transport, ConnectionsAreCappedPerAddressAndInAll) {
  Start([](server::ServerSettings& s) {
    s.maxConnectionsPerAddress = 3;
    s.maxConnections = 6;
  });
  std::vector<RawClient> mine;
  for (int i = 0; i < 3; ++i) mine.emplace_back(Port(), "127.0.3.2");
  ASSERT_TRUE(WaitForLoad(*srv, [](const auto& l) { return l.connections == 3; }));
  RawClient fourth(Port(), "127.0.3.2");
  const auto refused = fourth.Read();
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(ErrorOf(refused), "too_many_connections");
  EXPECT_TRUE(fourth.ClosedByPeer());

  // Another address is served, up to the cap in all.
  std::vector<RawClient> others;
  for (int i = 0; i < 3; ++i) {
    others.emplace_back(Port(), "127.0.3." + std::to_string(3 + i));
    others.back().Send(Request("GET", "/healthz"));
    EXPECT_EQ(others.back().Read().status, 200);
  }
  // Full, but with idle connections: a client from a fresh address still gets in, and an idle
  // connection of the address holding the most makes room.
  RawClient seventh(Port(), "127.0.3.9");
  seventh.Send(Request("GET", "/healthz"));
  EXPECT_EQ(seventh.Read().status, 200);
  ASSERT_TRUE(WaitForLoad(*srv, [](const auto& l) { return l.connections == 6; }));
  for (auto& c : others) {
    c.Send(Request("GET", "/healthz"));
    EXPECT_EQ(c.Read().status, 200) << "the addresses holding one kept theirs";
  }
}

TEST_F(Transport, AFullServerClosesOnlyIdleConnectionsForNewClients) {
  Start([](server::ServerSettings& s) {
    s.maxConnectionsPerAddress = 100;
    s.maxConnections = 8;
  });
  // Every connection in the middle of a request head: none may be cut off for a newcomer.
  std::vector<RawClient> busy;
  for (int i = 0; i < 8; ++i) {
    busy.emplace_back(Port(), "127.0.4." + std::to_string(2 + i % 2));
    busy.back().Send("GET /healthz HTTP/1.1\r\nHost: h\r\n");
  }
  ASSERT_TRUE(WaitForLoad(*srv, [](const auto& l) { return l.connections == 8 && l.idleConnections == 0; }));
  RawClient late(Port(), "127.0.4.9");
  EXPECT_EQ(late.Read().status, 503);
  for (auto& c : busy) {
    c.Send("\r\n");
    EXPECT_EQ(c.Read().status, 200);
  }
  // Now all eight are idle kept-alive ones: forty newcomers from fresh addresses, each staying
  // connected, are all served, each taking the place of an idle one.
  std::vector<RawClient> fresh;
  for (int i = 0; i < 40; ++i) {
    fresh.emplace_back(Port(), "127.0.5." + std::to_string(2 + i));
    fresh.back().Send(Request("GET", "/healthz"));
    EXPECT_EQ(fresh.back().Read().status, 200) << i;
  }
  EXPECT_TRUE(WaitForLoad(*srv, [](const auto& l) { return l.connections == 8; }));
}

TEST_F(Transport, TheForwardedAddressCountsOnlyFromATrustedProxy) {
  struct Case {
    std::vector<std::string> trusted;
    std::string forwardedFor;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {{}, "203.0.113.7", "127.0.0.1"},
      {{"127.0.0.1"}, "203.0.113.7", "203.0.113.7"},
      {{"127.0.0.0/8"}, "198.51.100.1, 203.0.113.8, 127.0.0.5", "203.0.113.8"},
      {{"10.0.0.0/8"}, "203.0.113.9", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forwardedFor);
    Start([&](server::ServerSettings& s) {
      s.trustedProxies = c.trusted;
      s.accessLog = true;
    });
    RawClient client(Port());
    client.Send(Request("POST", CloudFunPath::gameLogIn, LogInBody("nobody", "secret1"),
                        "X-Forwarded-For: " + c.forwardedFor + "\r\n"));
    EXPECT_EQ(StateOf(client.Read()), E_LogInState::login_fail);
    srv->StopAndWait();
    const auto entries = srv->log.Requests();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].client, c.logged);
    EXPECT_EQ(entries[0].path, CloudFunPath::gameLogIn);
  }
}

TEST_F(Transport, TheForwardedAddressIsTheOneTheRateLimitSees) {
  auto limited = FastSettings();
  limited.passwordChecksPerAddress = {1, 60'000};
  Start([](server::ServerSettings& s) { s.trustedProxies = {"127.0.0.1"}; }, limited);
  auto attempt = [&](const std::string& from) {
    RawClient c(Port());
    c.Send(Request("POST", CloudFunPath::gameLogIn, LogInBody("nobody" + from, "secret1"),
                   "X-Forwarded-For: " + from + "\r\n"));
    return c.Read().status;
  };
  EXPECT_EQ(attempt("203.0.113.1"), 200);
  EXPECT_EQ(attempt("203.0.113.1"), 429);
  EXPECT_EQ(attempt("203.0.113.2"), 200);
}

TEST_F(Transport, StopFinishesTheRequestInFlightAndClosesIdleConnections) {
  srv->SignIn("finisher", "secret1");
  RawClient idle(Port());
  idle.Send(Request("GET", "/healthz"));
  ASSERT_EQ(idle.Read().status, 200);
  const std::string full = Request("POST", CloudFunPath::gameLogIn, LogInBody("finisher", "secret1"));
  RawClient busy(Port());
  busy.Send(full.substr(0, full.size() - 3));
  ASSERT_TRUE(WaitForLoad(*srv, [](const auto& l) { return l.bufferedBodyBytes > 0; }));
  std::thread stopper([&] { srv->StopAndWait(); });
  EXPECT_TRUE(idle.ClosedByPeer());
  busy.Send(full.substr(full.size() - 3));
  const auto reply = busy.Read();
  EXPECT_EQ(StateOf(reply), E_LogInState::login_success);
  EXPECT_EQ(reply.Header("connection"), "close");
  stopper.join();
  EXPECT_EQ(RawClient(Port()).Connected(), false);
}

}  // namespace
}  // namespace servertest
