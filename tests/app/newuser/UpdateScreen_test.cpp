// The update screen with a newer version is no dead end: it shows the address, opens it through the desktop,
// says on screen when that fails, and "later" (or Escape) goes on with the start-up flow.
#include "AppWorld.h"
#include "app/account/UI_LogIn.h"
#include "app/account/UI_SignIn.h"
#include "app/flow/UI_Update.h"
#include "app/framework/UiBuild.h"

namespace {

class UpdateScreen : public AppWorld {
 protected:
  UI_Update* OpenWithNewerVersion() {
    manifest = R"({"version":"9","gamePath_Android":"https://dl.example.org/brevantix-9.deb"})";
    prefs.SetString("UserAgreement", "agree");
    Open("start");
    Tick(5);
    auto* u = Live<UI_Update>();
    EXPECT_NE(u, nullptr);
    return u;
  }
};

TEST_F(UpdateScreen, ShowsTheAddressAndSaysOnScreenWhenTheDesktopCannotOpenIt) {
  shell.openUrlError = "Operation not supported";
  auto* u = OpenWithNewerVersion();
  ASSERT_NE(u, nullptr);
  ASSERT_NE(Shown("UpgradeButton"), nullptr);
  ASSERT_NE(Shown("LaterButton"), nullptr);
  EXPECT_EQ(u->addressText->text, "https://dl.example.org/brevantix-9.deb");
  Press("UpgradeButton");
  EXPECT_EQ(shell.openedUrls, (std::vector<std::string>{"https://dl.example.org/brevantix-9.deb"}));
  EXPECT_EQ(u->statusText->text, UI_Language::UpdateOpenFailed + "Operation not supported");
  EXPECT_EQ(u->statusText->color, uib::Theme::Default().error);
  EXPECT_NE(Live<UI_Update>(), nullptr) << "the screen stays, with its way on";
  EXPECT_TRUE(Picture("UI_Update-failed-zh"));
  Press("LaterButton");
  EXPECT_EQ(Live<UI_Update>(), nullptr);
  EXPECT_NE(Live<UI_SignIn>(), nullptr) << "a new user goes on to registration";
}

TEST_F(UpdateScreen, AnOpenedAddressIsConfirmedInGreen) {
  prefs.SetString("LanguageSlect", "English");
  auto* u = OpenWithNewerVersion();
  ASSERT_NE(u, nullptr);
  Press("UpgradeButton");
  EXPECT_EQ(u->statusText->text, UI_Language::UpdateOpened);
  EXPECT_EQ(u->statusText->color, uib::Theme::Default().success);
  EXPECT_TRUE(Picture("UI_Update-opened-en"));
  EXPECT_EQ(u->laterButton->gameObject().Find("Text")->GetComponent<engine::Text>()->text, "later");
}

TEST_F(UpdateScreen, EscapeIsLaterAndAKnownUserGoesOnToLogIn) {
  prefs.SetString("userName", "player01");
  ASSERT_NE(OpenWithNewerVersion(), nullptr);
  Key("Escape");
  EXPECT_EQ(Live<UI_Update>(), nullptr);
  EXPECT_NE(Live<UI_LogIn>(), nullptr);
  EXPECT_TRUE(shell.openedUrls.empty());
}

TEST_F(UpdateScreen, AnAddressThatIsNotHttpsIsNeverOffered) {
  manifest = R"({"version":"9","gamePath_Android":"http://dl.example.org/b.deb"})";
  prefs.SetString("UserAgreement", "agree");
  Open("start");
  Tick(5);
  EXPECT_EQ(Live<UI_Update>(), nullptr);
  EXPECT_NE(Live<UI_SignIn>(), nullptr);
  EXPECT_TRUE(shell.openedUrls.empty());
}

}  // namespace
