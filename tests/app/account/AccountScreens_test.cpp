// The four account screens through the app's cloud client against the reference backend on 127.0.0.1: each state
// word and its message, the length rules in characters, the stored account and the credential store, the delayed
// moves, buttons held while a request is in flight, the reset's account check and the lock-out.
#include <gtest/gtest.h>

#include "app/account/AccountForm.h"
#include "app/account/UI_LogIn.h"
#include "app/account/UI_ResetPasssword.h"
#include "app/account/UI_SignIn.h"
#include "app/account/UI_SignOutPop.h"
#include "app/cloud/CloudFunRequest.h"
#include "app/language/UI_Language.h"
#include "app/account/AccountBackend.h"

using namespace accounttest;

namespace {

class AccountScreens : public ::testing::Test {
 protected:
  // The chosen language is static state of UI_Language, outside the fixture. Setting it before and
  // after each test keeps a test that switches to English from changing the texts the next one
  // compares.
  void SetUp() override { UI_Language::SelectChinese(); }
  void TearDown() override { UI_Language::SelectChinese(); }

  std::string SignUp(const std::string& name, const std::string& pw, const std::string& email = "") {
    auto reply = backend.Service().Handle(
        "/gameSignIn", R"({"userName":")" + name + R"(","password":")" + pw + R"(","email":")" + email + R"("})",
        "127.0.0.1");
    return reply.body.value("_id", "");
  }
  bool BackendAccepts(const std::string& name, const std::string& pw) {
    return backend.State("/gameLogIn", R"({"userName":")" + name + R"(","password":")" + pw + R"("})") ==
           "login_success";
  }

  server::testing::LocalBackend backend{BackendOptions()};
  AccountScene app{backend.Origin()};
};

TEST_F(AccountScreens, LengthRulesCountCharactersAndTheNameRuleComesFirst) {
  auto& s = app.Open<UI_SignIn>("UI_SignIn");
  // The rows bracket the minimum of five characters for both fields: four are refused and five
  // accepted. The second row breaks both rules and expects the name's message. 张三李四 is 12 bytes in
  // UTF-8 but 4 characters, so a byte count would wrongly let it through.
  struct Case {
    const char* name;
    const char* password;
    const std::string* message;  // nullptr: accepted and sent
  } cases[] = {
      {"abcd", "abcdefg", &UI_Language::The_length_of_the_username_is_not_enough},
      {"abcd", "abc", &UI_Language::The_length_of_the_username_is_not_enough},
      {"张三", "abcdefg", &UI_Language::The_length_of_the_username_is_not_enough},  // 6 bytes, 2 characters
      {"张三李四", "abcdefg", &UI_Language::The_length_of_the_username_is_not_enough},
      {"abcde", "abcd", &UI_Language::The_length_of_the_password_is_not_enough},
      {"abcde", "密码", &UI_Language::The_length_of_the_password_is_not_enough},
      {"张三李四王", "密码密码密", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.password);
    s.userNameInput->SetText(c.name);
    s.passwordInput->SetText(c.password);
    // The dash is a text no message uses. WaitStatus gets it as the text to move away from, so a
    // message left by the previous row cannot pass for the new answer.
    s.debugLog->text = "-";
    s.OnSignIn();
    if (c.message) {
      // A length refusal is set inside OnSignIn itself, so it is compared without any wait.
      EXPECT_EQ(s.debugLog->text, *c.message);
    } else {
      ASSERT_TRUE(app.WaitStatus(s.debugLog, "-"));
      // Only the beginning is compared, because the success text can be followed by a second line
      // about the password not being remembered.
      EXPECT_EQ(s.debugLog->text.substr(0, UI_Language::Sign_in_successful.size()), UI_Language::Sign_in_successful);
    }
  }
  // Logging in with the same characters shows that the multi-byte name and password reached the
  // backend unchanged.
  EXPECT_TRUE(BackendAccepts("张三李四王", "密码密码密"));
}

TEST_F(AccountScreens, RegistrationStoresTheAccountAndMovesToSportSelectionAfterASecond) {
  auto& s = app.Open<UI_SignIn>("UI_SignIn");
  EXPECT_EQ(s.UserName->text, UI_Language::UserName);
  EXPECT_TRUE(s.passwordInput->Masked());
  s.userNameInput->SetText("player01");
  s.passwordInput->SetText("secret-pw");
  s.emailInput->SetText("p1@example.org");
  s.OnSignIn();
  // Checked before the scene ticks again, while the answer is still outstanding. Click() must also
  // report false, so a second press cannot send a second registration.
  EXPECT_FALSE(s.signInButton->interactable) << "held while the request is in flight";
  EXPECT_FALSE(s.signInButton->Click());
  ASSERT_TRUE(app.WaitStatus(s.debugLog, ""));
  EXPECT_EQ(s.debugLog->text, UI_Language::Sign_in_successful);
  EXPECT_FALSE(app.prefs.GetString("_id").empty());
  EXPECT_EQ(app.prefs.GetString("userName"), "player01");
  EXPECT_EQ(app.prefs.GetString("email"), "p1@example.org");
  EXPECT_FALSE(app.prefs.HasKey("password")) << "never in plain preferences";
  // The password belongs in the credential store alone; the checks around this one cover the two
  // places it could leak to, the preferences and the log.
  EXPECT_EQ(app.secrets.secrets["password"], "secret-pw");
  EXPECT_FALSE(app.LogHas("secret-pw")) << "the password never reaches the log";

  // The two runs bracket the one-second delay: after 0.9 s the next screen must still be absent,
  // after 1.1 s in total it must have replaced the form.
  app.Run(0.9);
  EXPECT_EQ(app.Find<SportSlectMarker>(), nullptr);
  app.Run(0.2);
  EXPECT_NE(app.Find<SportSlectMarker>(), nullptr);
  EXPECT_EQ(app.Find<UI_SignIn>(), nullptr);

  // The e-mail went into the account: a reset code for it goes out to that address.
  EXPECT_EQ(backend.State("/gameSendRetrievalCode", R"({"userName":"player01","email":"p1@example.org"})"),
            "send_success");
  EXPECT_NE(backend.LatestMail().find("p1@example.org"), std::string::npos);
}

TEST_F(AccountScreens, TakenNameAndDeadBackendAndTooManyAttempts) {
  SignUp("taken01", "whatever1");
  auto& s = app.Open<UI_SignIn>("UI_SignIn");
  s.userNameInput->SetText("taken01");
  s.passwordInput->SetText("another1");
  s.OnSignIn();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, ""));
  EXPECT_EQ(s.debugLog->text, UI_Language::Choose_another_username);
  EXPECT_TRUE(s.signInButton->interactable) << "free again after the answer";
  // A refused registration must leave the stored account alone; here nothing was stored before, so
  // the key must still be missing.
  EXPECT_FALSE(app.prefs.HasKey("userName"));

  // Only https or loopback; a closed loopback port is a network failure.
  app.settings.Set("cloudOrigin", "http://127.0.0.1:1");
  s.debugLog->text = "-";
  s.OnSignIn();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "-"));
  EXPECT_EQ(s.debugLog->text, UI_Language::The_network_request_fails);
}

TEST_F(AccountScreens, LogInPrefillsFromTheStoreAndGoesToTheModeMenu) {
  SignUp("player02", "secret-pw2");
  // Name and password must be in their stores before the screen is opened, since the fields are
  // checked right after Open with no tick in between.
  app.prefs.SetString("userName", "player02");
  app.secrets.secrets["password"] = "secret-pw2";
  auto& s = app.Open<UI_LogIn>("UI_LogIn");
  EXPECT_EQ(s.userNameInput->text, "player02");
  EXPECT_EQ(s.passwordInput->text, "secret-pw2");
  // Masking affects only what is drawn: the field's text stays the real password, and
  // DisplayText() is what the user sees.
  EXPECT_NE(s.passwordInput->DisplayText(), "secret-pw2") << "masked";
  EXPECT_EQ(s.LogIn->text, UI_Language::LogIn);

  s.OnLogIn();
  EXPECT_EQ(s.debugLog->text, "OnLogIn:player02") << "stays until the answer";
  EXPECT_FALSE(s.logInButton->interactable);
  // The log-in form shows its OnLogIn line while the request runs, so the wait starts from that
  // line and not from an empty text as on the registration form.
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "OnLogIn:player02"));
  EXPECT_EQ(s.debugLog->text, UI_Language::Login_successful);
  // The setup stored no _id, so a value here can only have come with the log-in.
  EXPECT_FALSE(app.prefs.GetString("_id").empty());
  app.Run(1.1);
  EXPECT_NE(app.Find<ModeSlectMarker>(), nullptr);
}

TEST_F(AccountScreens, LogInFailuresAndTheRefusedInputReplacesTheOnLogInLine) {
  SignUp("player03", "right-pw");
  auto& s = app.Open<UI_LogIn>("UI_LogIn");
  EXPECT_EQ(s.passwordInput->text, "") << "nothing stored, nothing prefilled";
  // Four characters, one short of the minimum. The refusal takes the place of the OnLogIn line on
  // the screen, while that line is still found in the log.
  s.userNameInput->SetText("pl03");
  s.passwordInput->SetText("right-pw");
  s.OnLogIn();
  EXPECT_EQ(s.debugLog->text, UI_Language::The_length_of_the_username_is_not_enough);
  EXPECT_TRUE(app.LogHas("OnLogIn:pl03"));

  s.userNameInput->SetText("player03");
  s.passwordInput->SetText("wrong-pw");
  s.OnLogIn();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "OnLogIn:player03"));
  EXPECT_EQ(s.debugLog->text, UI_Language::The_username_or_password_is_incorrect);
  // A failed log-in writes neither the id nor the password, so the next start cannot prefill a
  // pair the backend refused.
  EXPECT_FALSE(app.prefs.HasKey("_id"));
  EXPECT_TRUE(app.secrets.secrets.empty());
}

TEST_F(AccountScreens, ReplacingTheScreenCancelsTheDelayedMove) {
  SignUp("player04", "secret-pw4");
  auto& s = app.Open<UI_LogIn>("UI_LogIn");
  s.userNameInput->SetText("player04");
  s.passwordInput->SetText("secret-pw4");
  s.OnLogIn();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "OnLogIn:player04"));
  ASSERT_EQ(s.debugLog->text, UI_Language::Login_successful);
  // Half a second into the one-second delay the user goes to registration. The 1.5 s that follow
  // carry the clock well past the moment the move was due, so a delayed move that outlived its
  // screen would show up as the mode menu.
  app.Run(0.5);
  s.OnSignIn();
  app.Run(1.5);
  // From here on s refers to a screen that has been replaced, so the checks look up what is in the
  // scene instead.
  EXPECT_EQ(app.Find<ModeSlectMarker>(), nullptr);
  EXPECT_NE(app.Find<UI_SignIn>(), nullptr);
}

TEST_F(AccountScreens, WithoutAKeyringTheAppSaysThePasswordIsNotRemembered) {
  SignUp("player05", "secret-pw5");
  // Makes the credential store fail before the log-in. The log-in itself must still succeed and
  // the name still be kept; only the password is lost, and it must not fall back to the
  // preferences.
  app.secrets.reachable = false;
  auto& s = app.Open<UI_LogIn>("UI_LogIn");
  s.userNameInput->SetText("player05");
  s.passwordInput->SetText("secret-pw5");
  s.OnLogIn();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "OnLogIn:player05"));
  // The warning is added as a second line below the success text, not shown in its place.
  EXPECT_EQ(s.debugLog->text, UI_Language::Login_successful + "\n" + UI_Language::Password_not_remembered);
  EXPECT_EQ(app.prefs.GetString("userName"), "player05");
  EXPECT_FALSE(app.prefs.HasKey("password"));
  EXPECT_TRUE(app.secrets.secrets.empty());
  EXPECT_TRUE(app.LogHas("password not remembered"));
}

TEST_F(AccountScreens, RepeatedWrongPasswordsAreHeldBackWithTheTooManyAttemptsText) {
  // This backend counts failed password checks per name.
  server::testing::LocalBackend limited{BackendOptions([] {
    auto s = server::testing::LocalBackend::FastSettings();
    s.passwordFailuresPerName = {{3, 60'000}};
    return s;
  }())};
  AccountScene strict{limited.Origin()};
  limited.Service().Handle("/gameSignIn", R"({"userName":"player06","password":"right-pw"})", "127.0.0.1");
  auto& s = strict.Open<UI_LogIn>("UI_LogIn");
  s.userNameInput->SetText("player06");
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    s.passwordInput->SetText(i < 4 ? "wrong-pw" : "right-pw");
    s.OnLogIn();
    ASSERT_TRUE(strict.WaitStatus(s.debugLog, "OnLogIn:player06"));
    seen.push_back(s.debugLog->text);
  }
  EXPECT_EQ(seen[0], UI_Language::The_username_or_password_is_incorrect);
  EXPECT_EQ(seen.back(), UI_Language::Too_many_attempts_try_again_later) << "even the right password waits";
  EXPECT_FALSE(strict.prefs.HasKey("_id"));
}

// The backend hands a device token to a client that logged in; the app keeps it beside the password and sends it
// after the six members, so strangers guessing the password do not keep this user out.
TEST_F(AccountScreens, TheDeviceTokenOfTheLastLogInLetsTheOwnerInWhileStrangersAreHeld) {
  server::testing::LocalBackend limited{BackendOptions([] {
    auto s = server::testing::LocalBackend::FastSettings();
    s.passwordFailuresPerName = {{3, 60'000}};
    return s;
  }())};
  AccountScene owner{limited.Origin()};
  limited.Service().Handle("/gameSignIn", R"({"userName":"player07","password":"right-pw"})", "127.0.0.1");
  const auto logIn = [&] {
    auto& s = owner.Open<UI_LogIn>("UI_LogIn");
    s.userNameInput->SetText("player07");
    s.passwordInput->SetText("right-pw");
    s.OnLogIn();
    EXPECT_TRUE(owner.WaitStatus(s.debugLog, "OnLogIn:player07"));
    const std::string shown = s.debugLog->text;
    s.gameObject().Destroy();
    owner.scene->Tick(0.01);
    return shown;
  };
  ASSERT_EQ(logIn(), UI_Language::Login_successful);
  const std::string token = owner.secrets.secrets["deviceToken"];
  ASSERT_EQ(token.size(), 64u);
  EXPECT_FALSE(owner.LogHas(token)) << "a secret never reaches the log";

  for (int i = 0; i < 5; ++i)
    limited.Service().Handle("/gameLogIn", R"({"userName":"player07","password":"guess)" + std::to_string(i) + R"("})",
                            "203.0.113." + std::to_string(i + 1));
  EXPECT_EQ(logIn(), UI_Language::Login_successful);
  EXPECT_EQ(owner.secrets.secrets["deviceToken"], token);
  owner.secrets.secrets.erase("deviceToken");
  EXPECT_EQ(logIn(), UI_Language::Too_many_attempts_try_again_later) << "without it the owner is a stranger too";
}

TEST_F(AccountScreens, DeletionAsksFirstAndForgetsOnlyTheStoredAccount) {
  SignUp("stored01", "stored-pw");
  SignUp("other001", "other-pw");
  app.prefs.SetStrings({{"_id", "id-stored"}, {"userName", "stored01"}, {"email", "s@example.org"}});
  app.secrets.secrets["password"] = "stored-pw";
  app.secrets.secrets["deviceToken"] = "token-of-stored01";
  auto& s = app.Open<UI_SignIn>("UI_SignIn");

  // No: nothing is sent.
  s.userNameInput->SetText("other001");
  s.passwordInput->SetText("other-pw");
  s.OnSignOut();
  app.scene->Tick(0.01);
  auto* pop = app.Find<UI_SignOutPop>();
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->SignOutMsg->text, UI_Language::SignOutMsg);
  pop->OnNo();
  app.Run(0.2);
  EXPECT_EQ(app.Find<UI_SignOutPop>(), nullptr);
  EXPECT_TRUE(BackendAccepts("other001", "other-pw"));

  // Yes for another account than the stored one: that account goes, the stored one stays.
  s.OnSignOut();
  app.scene->Tick(0.01);
  app.Find<UI_SignOutPop>()->OnYes();
  EXPECT_FALSE(s.signOutButton->interactable);
  ASSERT_TRUE(app.WaitStatus(s.debugLog, ""));
  EXPECT_EQ(s.debugLog->text, UI_Language::Sign_out_successful);
  EXPECT_FALSE(BackendAccepts("other001", "other-pw"));
  EXPECT_EQ(app.prefs.GetString("userName"), "stored01");
  EXPECT_EQ(app.secrets.secrets["password"], "stored-pw");

  struct Case {
    const char* name;
    const char* password;
    const std::string* message;
  } failures[] = {
      {"nobody01", "whatever", &UI_Language::user_name_does_not_exist},
      {"stored01", "wrong-pw", &UI_Language::The_username_or_password_is_incorrect},
  };
  for (const auto& c : failures) {
    s.userNameInput->SetText(c.name);
    s.passwordInput->SetText(c.password);
    s.debugLog->text = "-";
    s.OnSignOut();
    app.scene->Tick(0.01);
    app.Find<UI_SignOutPop>()->OnYes();
    ASSERT_TRUE(app.WaitStatus(s.debugLog, "-"));
    EXPECT_EQ(s.debugLog->text, *c.message) << c.name;
  }
  EXPECT_EQ(app.prefs.GetString("_id"), "id-stored");

  // The stored account itself: every trace of it goes.
  s.userNameInput->SetText("stored01");
  s.passwordInput->SetText("stored-pw");
  s.debugLog->text = "-";
  s.OnSignOut();
  app.scene->Tick(0.01);
  app.Find<UI_SignOutPop>()->OnYes();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "-"));
  EXPECT_EQ(s.debugLog->text, UI_Language::Sign_out_successful);
  for (const char* key : {"_id", "userName", "email"}) EXPECT_FALSE(app.prefs.HasKey(key)) << key;
  EXPECT_EQ(app.secrets.secrets.count("password"), 0u);
  EXPECT_EQ(app.secrets.secrets.count("deviceToken"), 0u);
}

TEST_F(AccountScreens, ResetChecksTheCodeTheNewPasswordAndTheAccountItWasAskedFor) {
  // Two accounts are registered so that a code mailed for player07 can later be tried on player08.
  SignUp("player07", "old-pass", "p7@example.org");
  SignUp("player08", "old-pass8", "p8@example.org");
  auto& s = app.Open<UI_ResetPasssword>("UI_ResetPasssword");
  EXPECT_EQ(s.GetVerificationCode->text, UI_Language::GetVerificationCode);

  // These inputs are refused before a request is made, so each message is there as soon as the
  // handler returns. The first name has four characters, and the second row's address is too
  // malformed to send.
  struct Local {
    const char* name;
    const char* email;
    const std::string* message;
  } local[] = {
      {"pl07", "p7@example.org", &UI_Language::The_length_of_the_username_is_not_enough},
      {"player07", "p@e", &UI_Language::email_name_is_incorrect},
  };
  for (const auto& c : local) {
    s.userNameInput->SetText(c.name);
    s.emilInput->SetText(c.email);
    s.OnGetVerificationCode();
    EXPECT_EQ(s.debugLog->text, *c.message);
  }

  // Name and address now pass the form's own checks, so it takes the backend to say that the
  // account does not exist.
  s.userNameInput->SetText("nobody07");
  s.emilInput->SetText("p7@example.org");
  s.debugLog->text = "-";
  s.OnGetVerificationCode();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "-"));
  EXPECT_EQ(s.debugLog->text, UI_Language::user_name_does_not_exist);

  s.userNameInput->SetText("player07");
  s.OnGetVerificationCode();
  EXPECT_FALSE(s.codeButton->interactable);
  // The message of the previous request is still on the line, so the wait starts from that text.
  ASSERT_TRUE(app.WaitStatus(s.debugLog, UI_Language::user_name_does_not_exist));
  EXPECT_EQ(s.debugLog->text, UI_Language::verification_code_is_sent_successfully);
  EXPECT_EQ(app.prefs.GetString("email"), "p7@example.org");
  // The later steps use the code from the mail the backend sent; four characters is the length the
  // form insists on.
  const std::string code = backend.LatestCode();
  ASSERT_EQ(code.size(), 4u) << backend.LatestMail();

  // None of these rows gets as far as the backend. Codes of three and five characters enclose the
  // valid four, the password 新密码四 has 12 bytes but only 4 characters, and the last row uses a
  // genuine code with a name it was not requested for.
  struct Attempt {
    const char* name;
    const char* code;  // nullptr: the code that was sent
    const char* password;
    const std::string* message;
  } refused[] = {
      {"player07", "123", "new-pass", &UI_Language::Verification_code_error},
      {"player07", "12345", "new-pass", &UI_Language::Verification_code_error},
      {"player07", nullptr, "", &UI_Language::The_length_of_the_password_is_not_enough},
      {"player07", nullptr, "新密码四", &UI_Language::The_length_of_the_password_is_not_enough},
      {"player08", nullptr, "new-pass", &UI_Language::Get_a_new_code},
  };
  for (const auto& a : refused) {
    SCOPED_TRACE(a.password);
    s.userNameInput->SetText(a.name);
    s.verificationCodeInput->SetText(a.code ? a.code : code);
    s.passwordInput->SetText(a.password);
    s.OnResetPassword();
    EXPECT_EQ(s.debugLog->text, *a.message);
  }
  EXPECT_TRUE(BackendAccepts("player08", "old-pass8")) << "the other account was not touched";

  // A wrong code of the right length reaches the backend.
  s.userNameInput->SetText("player07");
  // ZZZZ is wrong unless it happens to be the code that was sent, in which case YYYY is used, so
  // the test cannot pass a right code by chance.
  s.verificationCodeInput->SetText(code == "ZZZZ" ? "YYYY" : "ZZZZ");
  s.passwordInput->SetText("new-pass");
  s.debugLog->text = "-";
  s.OnResetPassword();
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "-"));
  EXPECT_EQ(s.debugLog->text, UI_Language::Verification_code_error);

  // The same code must still work after the wrong try, so one mistake does not use it up.
  s.verificationCodeInput->SetText(code);
  s.debugLog->text = "-";
  s.OnResetPassword();
  EXPECT_FALSE(s.resetButton->interactable);
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "-"));
  EXPECT_EQ(s.debugLog->text, UI_Language::Password_reset_succeeded);
  // Name and new password are stored as a pair, which the log-in form opened afterwards needs for
  // its prefill.
  EXPECT_EQ(app.prefs.GetString("userName"), "player07");
  EXPECT_EQ(app.secrets.secrets["password"], "new-pass");
  EXPECT_TRUE(BackendAccepts("player07", "new-pass"));

  // A second later the log-in form comes up with the matching pair.
  app.Run(1.1);
  auto* logIn = app.Find<UI_LogIn>();
  ASSERT_NE(logIn, nullptr);
  EXPECT_EQ(logIn->userNameInput->text, "player07");
  EXPECT_EQ(logIn->passwordInput->text, "new-pass");
}

TEST_F(AccountScreens, ResetWithoutACodeRequestAsksForOne) {
  auto& s = app.Open<UI_ResetPasssword>("UI_ResetPasssword");
  s.userNameInput->SetText("player09");
  s.emilInput->SetText("p9@example.org");
  s.verificationCodeInput->SetText("ABCD");
  s.passwordInput->SetText("new-pass");
  // The fields all have acceptable lengths and no account is registered, yet the answer comes
  // without a wait: the form itself knows that no code was requested.
  s.OnResetPassword();
  EXPECT_EQ(s.debugLog->text, UI_Language::Get_a_new_code);
}

TEST_F(AccountScreens, KeyboardOnlyLogInWithTabAndReturn) {
  SignUp("keyboard1", "typed-pw1");
  auto& s = app.Open<UI_LogIn>("UI_LogIn");
  // Presses and releases the key, then ticks once, so the focus has moved before the next text is
  // injected.
  auto key = [&](const char* k) {
    app.scene->InjectKey({k, true});
    app.scene->InjectKey({k, false});
    app.scene->Tick(0.01);
  };
  // With nothing focused yet, the first Tab lands on the name field and the second on the password
  // field.
  key("Tab");
  app.scene->InjectText("keyboard1");
  app.scene->Tick(0.01);
  key("Tab");
  app.scene->InjectText("typed-pw1");
  app.scene->Tick(0.01);
  // Checked before Return, so a fault in the tab order is reported as such and not as a failed
  // log-in.
  ASSERT_EQ(s.userNameInput->text, "keyboard1");
  ASSERT_EQ(s.passwordInput->text, "typed-pw1");
  key("Return");
  ASSERT_TRUE(app.WaitStatus(s.debugLog, "OnLogIn:keyboard1"));
  EXPECT_EQ(s.debugLog->text, UI_Language::Login_successful);
}

TEST_F(AccountScreens, MessagesFollowTheLanguageAndLabelsFollowItEachFrame) {
  auto& s = app.Open<UI_LogIn>("UI_LogIn");
  UI_Language::SelectEnglish();
  // Labels and placeholders pick up the new language on the next tick, while the refusal below
  // uses the language in force when OnLogIn runs.
  app.scene->Tick(0.01);
  EXPECT_EQ(s.LogIn->text, "log in");
  EXPECT_EQ(s.passwordInput->placeholder, "input password");
  s.userNameInput->SetText("abcd");
  s.OnLogIn();
  EXPECT_EQ(s.debugLog->text, "The length of the username is not enough");
}

}  // namespace
