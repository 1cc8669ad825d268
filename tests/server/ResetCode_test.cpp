// Password reset by e-mailed code: who gets a code, and how a code may (not) be used.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "wire/CloudRecords.h"
#include "server/SecureRandom.h"

namespace servertest {
namespace {

class ResetCode : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    id = server->SignIn("henry", "oldpass1");
    ASSERT_TRUE(storage->SetEmail("henry", "henry@example.com"));
  }
  std::string RequestAndReadCode() {
    EXPECT_EQ(server->RequestCode("henry", "henry@example.com").State(), E_LogInState::send_success);
    return server->LatestCode();
  }
  std::string id;
};

TEST_P(ResetCode, CodeGoesOnlyToTheBoundAddress) {
  const auto reply = server->RequestCode("henry", "henry@example.com");
  EXPECT_EQ(reply.text, (CloudCallBackLogInData{"send_success", ""}.ToText()));
  const auto mails = server->Outbox();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("To: <henry@example.com>"), std::string::npos);
  const std::string code = server->LatestCode();
  ASSERT_EQ(code.size(), 4u);
  for (char c : code) EXPECT_NE(server::SecureRandom::kCodeAlphabet.find(c), std::string_view::npos) << c;
  // Stored hashed, not as typed.
  EXPECT_FALSE(server->log.Contains(code));
}

TEST_P(ResetCode, RequestsNamingAnotherAddressSendNothing) {
  for (const char* email : {"attacker@example.com", "", "henry@example.com ", "henry@example.co"}) {
    SCOPED_TRACE(email);
    EXPECT_EQ(server->RequestCode("henry", email).State(), E_LogInState::send_fail);
  }
  EXPECT_TRUE(server->Outbox().empty());
  // Letter case of an address does not matter; the message still goes to the bound spelling.
  EXPECT_EQ(server->RequestCode("henry", "Henry@Example.COM").State(), E_LogInState::send_success);
  ASSERT_EQ(server->Outbox().size(), 1u);
  EXPECT_NE(server->Outbox()[0].find("To: <henry@example.com>"), std::string::npos);
}

TEST_P(ResetCode, AccountsWithoutAnAddressGetNoCode) {
  server->SignIn("ivan1", "secret1");
  EXPECT_EQ(server->RequestCode("ivan1", "ivan@example.com").State(), E_LogInState::send_fail);
  EXPECT_EQ(server->RequestCode("ivan1", "").State(), E_LogInState::send_fail);
  EXPECT_EQ(server->RequestCode("nobody", "henry@example.com").State(), E_LogInState::no_user);
  EXPECT_TRUE(server->Outbox().empty());
}

TEST_P(ResetCode, MatchingCodeSetsTheNewPasswordOnce) {
  const std::string code = RequestAndReadCode();
  const auto reply = server->Reset("henry", "henry@example.com", code, "newpass1");
  EXPECT_EQ(reply.text, (CloudCallBackLogInData{"reset_success", ""}.ToText()));
  EXPECT_EQ(server->LogIn("henry", "newpass1").State(), E_LogInState::login_success);
  EXPECT_EQ(server->LogIn("henry", "oldpass1").State(), E_LogInState::login_fail);
  // Single use.
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "newpass2").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->LogIn("henry", "newpass1").State(), E_LogInState::login_success);
}

TEST_P(ResetCode, CodeIsAcceptedInLowerCase) {
  std::string code = RequestAndReadCode();
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "newpass1").State(), E_LogInState::reset_success);
}

TEST_P(ResetCode, CodeOnlyWorksForItsAccountAndAddress) {
  const std::string code = RequestAndReadCode();
  server->SignIn("julia", "secret1");
  storage->SetEmail("julia", "henry@example.com");
  EXPECT_EQ(server->Reset("julia", "henry@example.com", code, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->Reset("henry", "other@example.com", code, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->Reset("nobody", "henry@example.com", code, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "newpass1").State(), E_LogInState::reset_success);
}

TEST_P(ResetCode, NewPasswordMustBeOneTheLogInFormAccepts) {
  const std::string code = RequestAndReadCode();
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "1234").State(), E_LogInState::reset_fail);
  // Refusing the password did not use up the code.
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "12345").State(), E_LogInState::reset_success);
}

TEST_P(ResetCode, CodeExpiresAfterTenMinutes) {
  const std::string first = RequestAndReadCode();
  server->clock.Advance(10 * 60'000 - 1);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", first, "newpass1").State(), E_LogInState::reset_success);

  const std::string second = RequestAndReadCode();
  server->clock.Advance(10 * 60'000);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", second, "newpass2").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->LogIn("henry", "newpass1").State(), E_LogInState::login_success);
}

TEST_P(ResetCode, FiveWrongTriesKillTheCode) {
  const std::string code = RequestAndReadCode();
  const std::string wrong = code == "2222" ? "3333" : "2222";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(server->Reset("henry", "henry@example.com", wrong, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->LogIn("henry", "oldpass1").State(), E_LogInState::login_success);
  // A fresh code works again.
  EXPECT_EQ(server->Reset("henry", "henry@example.com", RequestAndReadCode(), "newpass1").State(),
            E_LogInState::reset_success);
}

TEST_P(ResetCode, FourWrongTriesStillLeaveTheRightCodeUsable) {
  const std::string code = RequestAndReadCode();
  for (const char* wrong : {"", "ABC", "ABCDE", code == "2222" ? "3333" : "2222"})
    EXPECT_EQ(server->Reset("henry", "henry@example.com", wrong, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", code, "newpass1").State(), E_LogInState::reset_success);
}

TEST_P(ResetCode, ANewCodeReplacesTheLastOne) {
  const std::string first = RequestAndReadCode();
  std::string second = RequestAndReadCode();
  for (int i = 0; i < 20 && second == first; ++i) second = RequestAndReadCode();
  ASSERT_NE(first, second);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", first, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->Reset("henry", "henry@example.com", second, "newpass1").State(), E_LogInState::reset_success);
}

TEST_P(ResetCode, WithoutARequestedCodeNothingMatches) {
  for (const char* guess : {"AAAA", "2345", ""})
    EXPECT_EQ(server->Reset("henry", "henry@example.com", guess, "newpass1").State(), E_LogInState::reset_fail);
}

TEST_P(ResetCode, WrongTypesGetTheFailWords) {
  EXPECT_EQ(server->Post(CloudFunPath::gameSendRetrievalCode, std::string(R"({"userName":"henry","email":7})")).State(),
            E_LogInState::send_fail);
  EXPECT_EQ(server->Post(CloudFunPath::gameRetrievalPassward,
                         std::string(R"({"userName":"henry","email":"henry@example.com","retrievalCode":1234,"password":"newpass1"})"))
                .State(),
            E_LogInState::reset_fail);
  EXPECT_TRUE(server->Outbox().empty());
}

// The mail could not go out: the user is told, and the code that nobody received is void.
class RefusingMailer : public server::Mailer {
 public:
  server::MailResult Send(const server::MailMessage& m) override {
    last = m;
    return server::MailResult{false, "", "relay refused the recipient"};
  }
  server::MailMessage last;
};

TEST_P(ResetCode, UndeliveredCodeIsVoid) {
  RefusingMailer mailer;
  TestServer broken(*storage, FastSettings(), &mailer);
  EXPECT_EQ(broken.RequestCode("henry", "henry@example.com").State(), E_LogInState::send_fail);
  const auto at = mailer.last.body.find("code is: ");
  ASSERT_NE(at, std::string::npos);
  const std::string code = mailer.last.body.substr(at + 9, 4);
  EXPECT_EQ(broken.Reset("henry", "henry@example.com", code, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_TRUE(broken.log.Contains("relay refused the recipient"));
}

class LimitedResetCode : public ResetCode {
 protected:
  server::ServiceSettings Settings() const override {
    auto s = FastSettings();
    s.codeRequestsPerAccount = {2, 3'600'000};
    s.wrongEmailCodeRequestsPerAccount = {3, 3'600'000};
    return s;
  }
};

// Guesses of the bound address are limited, but apart from the user's own requests: someone
// who knows only the user name cannot block the user's reset.
TEST_P(LimitedResetCode, WrongAddressGuessesAreLimitedApartFromTheUsersOwnRequests) {
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(server->RequestCode("henry", "guess" + std::to_string(i) + "@example.com").State(), E_LogInState::send_fail);
  const auto guess = server->RequestCode("henry", "guess9@example.com");
  EXPECT_EQ(guess.status, 429);
  EXPECT_EQ(guess.State(), E_LogInState::send_fail);
  EXPECT_EQ(guess.Header("Retry-After"), "3600");

  EXPECT_EQ(server->RequestCode("henry", "henry@example.com").State(), E_LogInState::send_success);
  server->clock.Advance(600'000);
  EXPECT_EQ(server->RequestCode("henry", "henry@example.com").State(), E_LogInState::send_success);
  const auto limited = server->RequestCode("henry", "henry@example.com");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.State(), E_LogInState::send_fail);
  // The wait runs until the first request of the window leaves it.
  EXPECT_EQ(limited.Header("Retry-After"), "3000");
  EXPECT_EQ(server->Outbox().size(), 2u);
  // Another account is not affected, and the limits lift after their window.
  server->SignIn("kate1", "secret1", "kate@example.com");
  EXPECT_EQ(server->RequestCode("kate1", "kate@example.com").State(), E_LogInState::send_success);
  server->clock.Advance(3'600'000);
  EXPECT_EQ(server->RequestCode("henry", "henry@example.com").State(), E_LogInState::send_success);
  EXPECT_EQ(server->RequestCode("henry", "guess9@example.com").status, 200);
}

BX_ENGINE_SUITE(ResetCode);
BX_ENGINE_SUITE(LimitedResetCode);

}  // namespace
}  // namespace servertest
