// Hostile and broken input: SQL injection in every text field, malformed and oversized bodies,
// unknown paths, the static manifest, and a database that goes away.
#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>

#include "EngineFixture.h"
#include "PgCluster.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

class Hardening : public EngineTest {};

const std::vector<std::string> kInjections = {
    "' OR '1'='1",
    "x'); DROP TABLE accounts; --",
    "\" OR \"\"=\"",
    "alice' --",
    "1; DELETE FROM sport_records",
    "%' OR user_name LIKE '%",
    "$1::text",
    "\\'; SELECT pg_sleep(1); --",
};

TEST_P(Hardening, InjectedAccountFieldsAreJustText) {
  const auto victim = server->SignIn("alice", "secret1", "alice@example.com");
  ASSERT_FALSE(victim.empty());
  server->Post(CloudFunPath::gameAddSportData, CloudSportData{"", victim, "Stepper", "PlaneWar", 1, 1, 1, 0}.ToJson());

  for (const auto& evil : kInjections) {
    SCOPED_TRACE(evil);
    EXPECT_EQ(server->LogIn(evil, "secret1").State(), E_LogInState::login_fail);
    EXPECT_EQ(server->LogIn("alice", evil).State(), E_LogInState::login_fail);
    EXPECT_EQ(server->RequestCode(evil, "alice@example.com").State(), E_LogInState::no_user);
    EXPECT_EQ(server->RequestCode("alice", evil).State(), E_LogInState::send_fail);
    EXPECT_EQ(server->Reset("alice", "alice@example.com", evil, "newpass1").State(), E_LogInState::reset_fail);
    EXPECT_EQ(server->Reset(evil, "alice@example.com", "AAAA", "newpass1").State(), E_LogInState::reset_fail);
    EXPECT_EQ(server->Post(CloudFunPath::gameSignOut, CloudUserDataSignIn{evil, "", "secret1", "", ""}.ToJson()).State(),
              E_LogInState::signout_no_user);
    EXPECT_EQ(server->Post(CloudFunPath::gameSignOut, CloudUserDataSignIn{"alice", "", evil, "", ""}.ToJson()).State(),
              E_LogInState::signout_password_error);

    // Stored verbatim as a name (or refused as too short), and usable to log in.
    CloudUserDataSignIn req{evil, evil, evil, "", evil};
    const auto made = server->Post(CloudFunPath::gameSignIn, req.ToJson());
    ASSERT_EQ(made.State(), E_LogInState::signin_success);
    EXPECT_EQ(storage->FindAccountByName(evil)->id, made.json["_id"]);
    EXPECT_EQ(server->LogIn(evil, evil).json["_id"], made.json["_id"]);
  }
  EXPECT_EQ(server->LogIn("alice", "secret1").json["_id"], victim);
  EXPECT_EQ(storage->QuerySportRecords({victim, "Stepper", 0, INT64_MAX, 10}).size(), 1u);
  EXPECT_TRUE(server->Outbox().empty());
}

TEST_P(Hardening, ANulCannotCutAUserNameShort) {
  server->SignIn("alice", "secret1", "alice@example.com");
  const std::string cut("alice\0evil", 10);
  EXPECT_EQ(server->LogIn(cut, "secret1").State(), E_LogInState::login_fail);
  EXPECT_EQ(server->RequestCode(cut, "alice@example.com").State(), E_LogInState::send_fail);
  EXPECT_EQ(server->Post(CloudFunPath::gameSignOut, CloudUserDataSignIn{cut, "", "secret1", "", ""}.ToJson()).State(),
            E_LogInState::signout_password_error);
  EXPECT_TRUE(server->Outbox().empty());
  EXPECT_EQ(server->LogIn("alice", "secret1").State(), E_LogInState::login_success);
}

TEST_P(Hardening, InjectedRecordFieldsAreJustText) {
  const auto victim = server->SignIn("alice", "secret1");
  server->Post(CloudFunPath::gameAddSportData, CloudSportData{"", victim, "Stepper", "PlaneWar", 1, 1, 1, 0}.ToJson());
  const auto me = server->SignIn("mallory", "secret1");

  for (const auto& evil : kInjections) {
    SCOPED_TRACE(evil);
    auto body = CloudSportData{evil, me, evil, evil, 2, 2, 2, 0}.ToJson();
    body["clientId"] = evil;
    const auto added = server->Post(CloudFunPath::gameAddSportData, body);
    ASSERT_EQ(added.State(), E_CloudDataState::add_success);
    EXPECT_EQ(added.json["sportType"], evil);
    EXPECT_EQ(added.json["gameType"], evil);

    EXPECT_EQ(server->Post(CloudFunPath::gameAddSportData, CloudSportData{"", evil, "Stepper", "", 1, 1, 1, 0}.ToJson()).State(),
              E_CloudDataState::add_fail);
    for (const auto& query : {CloudGetData{evil, "Stepper", "week", 0, INT64_MAX},
                              CloudGetData{victim, evil, "week", 0, INT64_MAX},
                              CloudGetData{victim, "Stepper", evil, 0, 0}}) {
      const auto back = CloudSportDataBack::Parse(server->Post(CloudFunPath::gameGetSportData, query.ToJson()).text);
      ASSERT_TRUE(back);
      EXPECT_TRUE(back->data.empty());
    }
    const auto mine = CloudSportDataBack::Parse(
        server->Post(CloudFunPath::gameGetSportData, CloudGetData{me, evil, "week", 0, INT64_MAX}.ToJson()).text);
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->data.size(), 1u);
    EXPECT_EQ(mine->data[0].gameType, evil);
  }
  EXPECT_EQ(storage->QuerySportRecords({victim, "Stepper", 0, INT64_MAX, 10}).size(), 1u);
}

TEST_P(Hardening, BrokenBodiesGetEachFunctionsFailWord) {
  server->SignIn("alice", "secret1", "alice@example.com");
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const std::string deepObject = R"({"userName":)" + std::string(100, '[') + "1" + std::string(100, ']') + "}";
  const std::vector<std::string> bodies = {"",
                                           "not json",
                                           "{",
                                           R"({"userName":"alice","password":)",
                                           "[]",
                                           "null",
                                           "123",
                                           "\"alice\"",
                                           deep,
                                           deepObject,
                                           "{\"userName\":\"al\xff\xfeice\",\"password\":\"secret1\"}",
                                           std::string("{\"userName\":\"alice\"}\0garbage", 27),
                                           R"({"userName":"alice","password":"secret1"} trailing)"};
  const std::vector<std::pair<std::string, std::string>> paths = {
      {CloudFunPath::gameSignIn, E_LogInState::signin_fail},
      {CloudFunPath::gameLogIn, E_LogInState::login_fail},
      {CloudFunPath::gameSignOut, E_LogInState::signout_password_error},
      {CloudFunPath::gameSendRetrievalCode, E_LogInState::send_fail},
      {CloudFunPath::gameRetrievalPassward, E_LogInState::reset_fail},
      {CloudFunPath::gameAddSportData, E_CloudDataState::add_fail},
      {CloudFunPath::gameGetSportData, E_CloudDataState::get_fail},
  };
  for (const auto& [path, failWord] : paths) {
    for (const auto& body : bodies) {
      SCOPED_TRACE(path + " <- " + body.substr(0, 40));
      const auto reply = server->Post(path, body);
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(reply.State(), failWord);
    }
  }
  EXPECT_EQ(server->LogIn("alice", "secret1").State(), E_LogInState::login_success);
  EXPECT_TRUE(storage->AccountExists(server->LogIn("alice", "secret1").json["_id"]));
}

TEST_P(Hardening, OversizedBodiesAreRefusedBeforeParsing) {
  TestServer small(*storage, FastSettings(), nullptr, 1024);
  CloudUserDataSignIn req{"bigbody", "", "secret1", "", std::string(2000, 'x')};
  const auto reply = small.Post(CloudFunPath::gameSignIn, req.ToJson());
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(reply.json["error"], "payload_too_large");
  EXPECT_FALSE(storage->FindAccountByName("bigbody"));
  // The server carries on.
  req.retrievalCode = "";
  EXPECT_EQ(small.Post(CloudFunPath::gameSignIn, req.ToJson()).State(), E_LogInState::signin_success);
}

TEST_P(Hardening, UnknownPathsAndMethodsGetJsonErrors) {
  const auto missing = server->Post("/gameDropTables", std::string("{}"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.json["error"], "not_found");
  const auto get = server->Get(CloudFunPath::gameLogIn);
  EXPECT_EQ(get.status, 405);
  EXPECT_EQ(get.Header("Allow"), "POST");
  EXPECT_EQ(server->Get("/game/../../etc/passwd").status, 404);
  EXPECT_EQ(server->Get("/../cloud.db").status, 404);
}

TEST_P(Hardening, ServesTheUpdateManifest) {
  const auto reply = server->Get(CloudFunPath::gameUpdate);
  EXPECT_EQ(reply.status, 200);
  ASSERT_TRUE(reply.json.is_object());
  EXPECT_EQ(reply.json["version"], "2");
  for (const char* key : {"gamePath_Android", "gamePath_Windows", "gamePath_IOS"}) {
    ASSERT_TRUE(reply.json.contains(key)) << key;
    EXPECT_TRUE(reply.json[key].is_string());
  }
  EXPECT_EQ(reply.Header("Cache-Control"), "no-cache");
}

TEST_P(Hardening, AnExistingManifestIsLeftAsTheOperatorWroteIt) {
  const auto file = server->StaticDir() / "game" / "Brevantix_Android.json";
  {
    std::ofstream out(file, std::ios::trunc);
    out << R"({"version":"3","gamePath_Android":"https://example.com/b3.apk"})";
  }
  server::CloudServer::EnsureDefaultManifest(server->StaticDir(), server->log.Log());
  const auto reply = server->Get(CloudFunPath::gameUpdate);
  EXPECT_EQ(reply.json["version"], "3");
  EXPECT_EQ(reply.json["gamePath_Android"], "https://example.com/b3.apk");
}

TEST_P(Hardening, RepliesAreJsonWithoutCaching) {
  const auto reply = server->LogIn("nobody", "secret1");
  EXPECT_EQ(reply.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(reply.Header("Cache-Control"), "no-store");
  EXPECT_EQ(reply.Header("X-Content-Type-Options"), "nosniff");
}

BX_ENGINE_SUITE(Hardening);

// Sessions that the database ends are replaced unnoticed; a database that refuses sessions gives
// a server error the client sees as "Error", and service resumes when it is back.
TEST(HardeningPostgres, ADatabaseThatGoesAwayGivesAServerErrorThenRecovers) {
  std::string whyNot;
  PgCluster* cluster = PgCluster::Shared(whyNot);
  if (!cluster) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
  const std::string url = cluster->NewDatabase();
  auto storage = server::Storage::Open(url, 2);
  TestServer srv(*storage);
  ASSERT_FALSE(srv.SignIn("oscar", "secret1").empty());
  cluster->DropConnections(url);
  // The dead session is found either before the request (and replaced) or during it.
  const int afterDrop = srv.LogIn("oscar", "secret1").status;
  EXPECT_TRUE(afterDrop == 200 || afterDrop == 503) << afterDrop;
  EXPECT_EQ(srv.LogIn("oscar", "secret1").State(), E_LogInState::login_success);

  cluster->AllowConnections(url, false);
  cluster->DropConnections(url);
  const auto failed = srv.LogIn("oscar", "secret1");
  EXPECT_EQ(failed.status, 503);
  EXPECT_EQ(failed.json["error"], "storage_unavailable");
  EXPECT_EQ(failed.Header("Retry-After"), "5");
  EXPECT_TRUE(srv.log.Contains("database unavailable"));
  EXPECT_EQ(srv.Post(CloudFunPath::gameAddSportData, CloudSportData{"", "x", "Stepper", "", 1, 1, 1, 0}.ToJson()).status, 503);

  cluster->AllowConnections(url, true);
  EXPECT_EQ(srv.LogIn("oscar", "secret1").State(), E_LogInState::login_success);
}

TEST(HardeningPostgres, UnreachableDatabaseFailsToOpenWithAMessage) {
  try {
    server::Storage::Open("postgresql://nobody@/none?host=/nonexistent-socket-dir&connect_timeout=2");
    FAIL() << "opened a database that is not there";
  } catch (const server::StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace servertest
