// Sign-in, log-in and account deletion through HTTP, with their effects on storage.
#include <gtest/gtest.h>

#include <regex>

#include "EngineFixture.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

class AccountApi : public EngineTest {};

bool IsAccountId(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{32}")); }

TEST_P(AccountApi, SignInCreatesAnAccountThatCanLogIn) {
  const auto reply = server->Post(CloudFunPath::gameSignIn,
                                  CloudUserDataSignIn{"alice", "", "correct horse", "", ""}.ToJson());
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.State(), E_LogInState::signin_success);
  const std::string id = reply.json["_id"];
  EXPECT_TRUE(IsAccountId(id)) << id;

  const auto login = server->LogIn("alice", "correct horse");
  EXPECT_EQ(login.State(), E_LogInState::login_success);
  EXPECT_EQ(login.json["_id"], id);
  // The two members first, as every client reads them; the device token after them.
  const std::string twoMembers = CloudCallBackLogInData{"login_success", id}.ToText();
  EXPECT_TRUE(login.text.starts_with(twoMembers.substr(0, twoMembers.size() - 1) + ",\"deviceToken\":\""))
      << login.text;
  EXPECT_EQ(login.Member("deviceToken").size(), 64u);

  const auto stored = storage->FindAccountByName("alice");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, id);
  EXPECT_TRUE(stored->passwordHash.starts_with("$argon2id$"));
  EXPECT_EQ(stored->passwordHash.find("correct horse"), std::string::npos);
}

TEST_P(AccountApi, AccountIdsAreUnpredictableAndDistinct) {
  const auto a = server->SignIn("user1", "passw0rd");
  const auto b = server->SignIn("user2", "passw0rd");
  ASSERT_TRUE(IsAccountId(a));
  ASSERT_TRUE(IsAccountId(b));
  EXPECT_NE(a, b);
}

TEST_P(AccountApi, UserNamesAreUniqueCaseSensitively) {
  const auto first = server->SignIn("Alice", "secret1");
  ASSERT_FALSE(first.empty());
  const auto again = server->Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"Alice", "", "other99", "", ""}.ToJson());
  EXPECT_EQ(again.State(), E_LogInState::signin_fail);
  EXPECT_EQ(again.json["_id"], "");
  EXPECT_EQ(server->LogIn("Alice", "secret1").json["_id"], first);  // the first password still holds

  const auto lower = server->SignIn("alice", "secret2");
  EXPECT_FALSE(lower.empty());
  EXPECT_NE(lower, first);
  EXPECT_EQ(server->LogIn("alice", "secret1").State(), E_LogInState::login_fail);
}

TEST_P(AccountApi, SignInStoresTheEmailWhenGiven) {
  server->Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"withmail", "", "secret1", "me@example.org", ""}.ToJson());
  server->SignIn("nomail1", "secret1");
  EXPECT_EQ(storage->FindAccountByName("withmail")->email, "me@example.org");
  EXPECT_EQ(storage->FindAccountByName("nomail1")->email, "");
}

TEST_P(AccountApi, SignInRefusesInvalidRequests) {
  struct Case {
    const char* what;
    nlohmann::json body;
    const char* user;  // account that must not exist afterwards
  };
  const Case cases[] = {
      {"4-character name", {{"userName", "abcd"}, {"password", "secret1"}}, "abcd"},
      {"4-character password", {{"userName", "abcde"}, {"password", "1234"}}, "abcde"},
      {"65-character name", {{"userName", std::string(65, 'n')}, {"password", "secret1"}}, ""},
      {"control character in name", {{"userName", "tab\tname"}, {"password", "secret1"}}, "tab\tname"},
      {"NUL in name", {{"userName", std::string("nul\0name", 8)}, {"password", "secret1"}}, "nul"},
      {"password over 1024 bytes", {{"userName", "longpw"}, {"password", std::string(1025, 'p')}}, "longpw"},
      {"name is a number", {{"userName", 12345}, {"password", "secret1"}}, ""},
      {"password is null", {{"userName", "nullpw"}, {"password", nullptr}}, "nullpw"},
      {"email is an object", {{"userName", "objmail"}, {"password", "secret1"}, {"email", {{"a", 1}}}}, "objmail"},
      {"email with a header break", {{"userName", "crlfmail"}, {"password", "secret1"}, {"email", "a@b.c\r\nBcc: x@y.z"}},
       "crlfmail"},
      {"email without @", {{"userName", "badmail"}, {"password", "secret1"}, {"email", "nobody"}}, "badmail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reply = server->Post(CloudFunPath::gameSignIn, c.body.dump());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.State(), E_LogInState::signin_fail);
    if (*c.user) {
      EXPECT_FALSE(storage->FindAccountByName(c.user));
    }
  }
}

TEST_P(AccountApi, NamesAndPasswordsCountCharactersNotBytes) {
  // Five Chinese characters are 15 bytes; the app counts them as 5.
  EXPECT_FALSE(server->SignIn("\xe7\x94\xa8\xe6\x88\xb7\xe5\x90\x8d\xe5\xad\x97\xe5\x95\x8a", "\xe5\xaf\x86\xe7\xa0\x81\xe5\xaf\x86\xe7\xa0\x81\xe5\xaf\x86").empty());
  EXPECT_TRUE(server->SignIn("\xe7\x94\xa8\xe6\x88\xb7\xe5\x90\x8d\xe5\xad\x97", "secret1").empty());
  // Spaces are content: nothing is trimmed.
  EXPECT_FALSE(server->SignIn(" bob ", "     ").empty());
  EXPECT_EQ(server->LogIn(" bob ", "     ").State(), E_LogInState::login_success);
  EXPECT_EQ(server->LogIn("bob", "     ").State(), E_LogInState::login_fail);
}

TEST_P(AccountApi, UnknownUserAndWrongPasswordGetTheSameAnswer) {
  server->SignIn("carol", "secret1");
  const auto wrong = server->LogIn("carol", "secret2");
  const auto unknown = server->LogIn("nobody", "secret1");
  EXPECT_EQ(wrong.status, 200);
  EXPECT_EQ(wrong.text, unknown.text);
  EXPECT_EQ(wrong.text, (CloudCallBackLogInData{"login_fail", ""}.ToText()));
}

TEST_P(AccountApi, LogInWithWrongTypesFails) {
  server->SignIn("carol", "secret1");
  for (const char* body : {R"({"userName":"carol","password":12345})", R"({"userName":["carol"],"password":"secret1"})",
                           R"({"userName":"carol","password":"secret1","email":5})"}) {
    SCOPED_TRACE(body);
    const auto reply = server->Post(CloudFunPath::gameLogIn, std::string(body));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.State(), E_LogInState::login_fail);
  }
}

TEST_P(AccountApi, SignOutChecksTheUserAndPasswordFirst) {
  const auto id = server->SignIn("dave1", "secret1");
  auto signOut = [&](const std::string& user, const std::string& password) {
    return server->Post(CloudFunPath::gameSignOut, CloudUserDataSignIn{user, "", password, "", ""}.ToJson()).State();
  };
  EXPECT_EQ(signOut("nobody", "secret1"), E_LogInState::signout_no_user);
  EXPECT_EQ(signOut("dave1", "wrong99"), E_LogInState::signout_password_error);
  EXPECT_TRUE(storage->AccountExists(id));
  EXPECT_EQ(server->LogIn("dave1", "secret1").State(), E_LogInState::login_success);
}

TEST_P(AccountApi, SignOutDeletesTheAccountAndAllItsRecords) {
  const auto id = server->SignIn("erin1", "secret1");
  const auto other = server->SignIn("frank", "secret1");
  for (const auto& user : {id, other})
    server->Post(CloudFunPath::gameAddSportData, CloudSportData{"", user, "Stepper", "PlaneWar", 1, 2, 3, 0}.ToJson());
  const auto reply = server->Post(CloudFunPath::gameSignOut, CloudUserDataSignIn{"erin1", "", "secret1", "", ""}.ToJson());
  EXPECT_EQ(reply.State(), E_LogInState::signout_success);
  EXPECT_FALSE(storage->AccountExists(id));
  EXPECT_EQ(server->LogIn("erin1", "secret1").State(), E_LogInState::login_fail);
  const server::RecordQuery all{id, "Stepper", 0, INT64_MAX, 100};
  EXPECT_TRUE(storage->QuerySportRecords(all).empty());
  EXPECT_EQ(storage->QuerySportRecords({other, "Stepper", 0, INT64_MAX, 100}).size(), 1u);

  // The name is free again, for a new account that starts with nothing.
  const auto again = server->SignIn("erin1", "secret9");
  ASSERT_FALSE(again.empty());
  EXPECT_NE(again, id);
  EXPECT_TRUE(storage->QuerySportRecords({again, "Stepper", 0, INT64_MAX, 100}).empty());
  EXPECT_EQ(server->Post(CloudFunPath::gameAddSportData, CloudSportData{"", id, "Stepper", "", 1, 1, 1, 0}.ToJson()).State(),
            E_CloudDataState::add_fail);
}

TEST_P(AccountApi, HashesOfAnotherCostAreUpgradedAtLogIn) {
  ASSERT_FALSE(server->SignIn("hugo1", "secret1").empty());
  EXPECT_NE(storage->FindAccountByName("hugo1")->passwordHash.find("m=8,t=1,p=1"), std::string::npos);
  auto settings = FastSettings();
  settings.argon2 = {16, 2, 1};
  TestServer stronger(*storage, settings);
  EXPECT_EQ(stronger.LogIn("hugo1", "wrong99").State(), E_LogInState::login_fail);
  EXPECT_NE(storage->FindAccountByName("hugo1")->passwordHash.find("m=8,t=1,p=1"), std::string::npos);
  EXPECT_EQ(stronger.LogIn("hugo1", "secret1").State(), E_LogInState::login_success);
  EXPECT_NE(storage->FindAccountByName("hugo1")->passwordHash.find("m=16,t=2,p=1"), std::string::npos);
  EXPECT_EQ(server->LogIn("hugo1", "secret1").State(), E_LogInState::login_success);
}

TEST_P(AccountApi, PasswordsAndBodiesNeverReachTheLog) {
  const std::string password = "Pa55-unique-word";
  server->SignIn("gina1", password, "gina@example.com");
  server->LogIn("gina1", password);
  server->LogIn("gina1", password + "x");
  server->RequestCode("gina1", "gina@example.com");
  const std::string code = server->LatestCode();
  ASSERT_EQ(code.size(), 4u);
  server->Reset("gina1", "gina@example.com", code, "New-" + password);
  server->Post(CloudFunPath::gameSignOut, CloudUserDataSignIn{"gina1", "", "New-" + password, "", ""}.ToJson());
  const auto lines = server->log.Lines();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find("reset code is"), std::string::npos) << line;
    EXPECT_EQ(line.find(" " + code), std::string::npos) << line;
    // Request lines are JSON of their own; no member of a request body may appear in them.
    for (const char* member : {"\"userName\"", "\"password\"", "\"email\"", "\"retrievalCode\"", "gina@"})
      EXPECT_EQ(line.find(member), std::string::npos) << line;
  }
  EXPECT_TRUE(server->log.Contains("reset code for 'gina1' sent via"));
}

BX_ENGINE_SUITE(AccountApi);

}  // namespace
}  // namespace servertest
