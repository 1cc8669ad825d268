// A new user from the first start to the mode menu against the reference backend: agreement, update check (the
// backend serves no manifest, so the app goes on), registration, and at the next start the log-in form
// prefilled from the stored name and the credential store.
#include <gtest/gtest.h>

#include "app/account/AccountBackend.h"
#include "app/account/UI_LogIn.h"
#include "app/account/UI_SignIn.h"
#include "app/flow/FlowTemplates.h"
#include "app/flow/UI_Agreement.h"

using namespace accounttest;

namespace {

TEST(FirstStartToLogIn, RegistrationThenTheNextStartLogsIn) {
  server::testing::LocalBackend backend{BackendOptions()};
  engine::Log keptLog;
  engine::Prefs keptPrefs{keptLog};
  platform::FakeSecretStore keyring;
  {
    AccountScene app{backend.Origin(), &keptPrefs, &keyring};
    flow::RegisterTemplates(app.scene->templates());
    app.scene->Instantiate("start");
    app.scene->Tick(0.01);
    ASSERT_NE(app.Find<UI_Agreement>(), nullptr);
    app.Find<UI_Agreement>()->OnAgree();
    ASSERT_TRUE(platform::testing::TickUntil(*app.scene, [&] { return app.Find<UI_SignIn>() != nullptr; }))
        << "a missing manifest goes on to registration";
    auto* signIn = app.Find<UI_SignIn>();
    signIn->userNameInput->SetText("newuser1");
    signIn->passwordInput->SetText("first-pw");
    signIn->OnSignIn();
    ASSERT_TRUE(platform::testing::TickUntil(*app.scene, [&] { return app.Find<SportSlectMarker>() != nullptr; }));
    EXPECT_EQ(keptPrefs.GetString("userName"), "newuser1");
  }

  AccountScene next{backend.Origin(), &keptPrefs, &keyring};
  flow::RegisterTemplates(next.scene->templates());
  next.scene->Instantiate("start");
  ASSERT_TRUE(platform::testing::TickUntil(*next.scene, [&] { return next.Find<UI_LogIn>() != nullptr; }));
  EXPECT_EQ(next.Find<UI_Agreement>(), nullptr) << "accepted once, never shown again";
  auto* logIn = next.Find<UI_LogIn>();
  EXPECT_EQ(logIn->userNameInput->text, "newuser1");
  EXPECT_EQ(logIn->passwordInput->text, "first-pw");
  logIn->OnLogIn();
  ASSERT_TRUE(platform::testing::TickUntil(*next.scene, [&] { return next.Find<ModeSlectMarker>() != nullptr; }));
}

}  // namespace
