// The start-up flow on a scripted HTTP client: the agreement gate, the update check's branches by manifest, the
// language applied before the manifest arrives, the upgrade address, and where the press capture is allowed.
#include <gtest/gtest.h>

#include <optional>

#include "app/account/AccountTemplates.h"
#include "app/account/UI_LogIn.h"
#include "app/account/UI_SignIn.h"
#include "app/flow/CloudVersion.h"
#include "app/flow/FlowTemplates.h"
#include "app/flow/UI_Agreement.h"
#include "app/flow/UI_ScreenCapture.h"
#include "app/flow/UI_Test.h"
#include "app/flow/UI_Update.h"
#include "app/framework/Settings.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "platform/http/FakeHttpClient.h"
#include "platform/secret/FakeSecretStore.h"

namespace {

using platform::FakeHttpClient;

// One complete run of the app's start-up on fakes. Preferences and replies that influence the
// first screen must be set before Start. Each Flow has its own preferences, so a second one stands
// for another launch only if the test fills them in by hand.
struct Flow {
  Flow() {
    log.Capture();
    settings.Set("staticOrigin", "http://127.0.0.1:9");
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, &shell});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(&http);
    scene->services().Set<platform::SecretStore>(&secrets);
    // HTTP replies are handed over once per frame, so a test has to tick after a reply before it
    // can see the effect.
    scene->AddFrameHook([this] { http.Poll(); });
    account::RegisterTemplates(scene->templates());
    flow::RegisterTemplates(scene->templates());
  }
  // The scene goes first, while the services, the shell and the log it points to still exist.
  ~Flow() { scene.reset(); }
  void Start() {
    scene->Instantiate("start");
    scene->Tick(0.01);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene->Tick(0.02);
  }
  // The log precedes the preferences and settings because both are constructed with a reference to
  // it, and members are initialised in the order of declaration.
  engine::Log log;
  engine::Prefs prefs{log};
  engine::RecordingShell shell;
  Settings settings{log};
  FakeHttpClient http;
  platform::FakeSecretStore secrets;
  std::unique_ptr<engine::Scene> scene;
};

class StartupFlow : public ::testing::Test {
 protected:
  // UI_Language is static and outlives the Flow, so a test that switched to English would
  // otherwise change the captions the next one sees.
  void TearDown() override { UI_Language::SelectChinese(); }
  Flow f;
};

TEST_F(StartupFlow, FirstStartShowsTheAgreementAndLaterStartsSkipIt) {
  // Version 2 is not higher than the app's own, so the update check lets the user through to the
  // account screens.
  f.http.SetResponder([](const platform::HttpRequest&) { return FakeHttpClient::Ok(R"({"version":"2"})"); });
  f.Start();
  auto* a = f.scene->FindObjectOfType<UI_Agreement>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->agreeCaption->text, UI_Language::Agree);
  EXPECT_TRUE(f.http.Sent().empty()) << "nothing fetched before the user agrees";

  a->OnUserAgreement();
  f.Ticks(1);
  auto* doc = f.scene->FindObjectOfType<UI_Doc>();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->body->text, UI_Language::UserAgreementText);
  doc->OnExit();
  a->OnPrivacy();
  f.Ticks(1);
  // Both documents use the same type with a different body. The pointer has to be looked up again
  // because the earlier document was closed by OnExit.
  doc = f.scene->FindObjectOfType<UI_Doc>();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->body->text, UI_Language::PrivacyText);
  doc->OnExit();
  f.Ticks(1);
  EXPECT_EQ(f.scene->FindObjectOfType<UI_Doc>(), nullptr);

  // Agreeing stores the answer and starts the update check. The ticks allow the reply to arrive
  // and the next screen to open, which is registration here because no userName is stored.
  a->OnAgree();
  f.Ticks(3);
  EXPECT_EQ(f.prefs.GetString("UserAgreement"), "agree");
  EXPECT_EQ(f.scene->FindObjectOfType<UI_Agreement>(), nullptr);
  EXPECT_NE(f.scene->FindObjectOfType<UI_SignIn>(), nullptr) << "no user name stored: registration";

  Flow again;
  again.prefs.SetString("UserAgreement", "agree");
  again.prefs.SetString("userName", "player01");
  again.http.SetResponder([](const platform::HttpRequest&) { return FakeHttpClient::Ok(R"({"version":"2"})"); });
  again.Start();
  again.Ticks(3);
  EXPECT_EQ(again.scene->FindObjectOfType<UI_Agreement>(), nullptr);
  EXPECT_NE(again.scene->FindObjectOfType<UI_LogIn>(), nullptr);
  // Exactly one request is expected, for the manifest below the configured staticOrigin.
  ASSERT_EQ(again.http.Sent().size(), 1u);
  EXPECT_EQ(again.http.Sent()[0].url, "http://127.0.0.1:9/game/Brevantix_Android.json");
}

// Refusing leaves no stored answer, so the agreement is shown again on the next start.
TEST_F(StartupFlow, DisagreeQuits) {
  f.Start();
  f.scene->FindObjectOfType<UI_Agreement>()->OnDisagree();
  EXPECT_TRUE(f.shell.quitRequested);
  EXPECT_FALSE(f.prefs.HasKey("UserAgreement"));
}

// The rows without an upgrade fail in different ways: no reply, text that is not JSON, an array
// instead of an object, no version, a version that is lower, equal or unreadable, and an address
// that is not https. None may block the user, who must still reach the log-in screen. Version 10
// does count as higher than 2, because the parts are compared as numbers, not as text.
TEST_F(StartupFlow, OnlyAStrictlyHigherVersionWithAnHttpsAddressHoldsTheUserForTheUpgrade) {
  struct Case {
    std::optional<std::string> body;  // nullopt: the server is unreachable
    bool upgrade;
  } cases[] = {
      {std::nullopt, false},
      {"not json at all", false},
      {R"(["version", "3"])", false},
      {R"({"gamePath_Android":"https://dl.example/app.apk"})", false},
      {R"({"version":"1","gamePath_Android":"https://dl.example/app.apk"})", false},
      {R"({"version":"2","gamePath_Android":"https://dl.example/app.apk"})", false},
      {R"({"version":"2.0","gamePath_Android":"https://dl.example/app.apk"})", false},
      {R"({"version":"v3","gamePath_Android":"https://dl.example/app.apk"})", false},
      {R"({"version":"3","gamePath_Android":"http://dl.example/app.apk"})", false},
      {R"j({"version":"3","gamePath_Android":"javascript:alert(1)"})j", false},
      {R"({"version":"3","gamePath_Android":"https://dl.example/app.apk"})", true},
      {R"({"version":"2.1","gamePath_Android":"https://dl.example/app.apk"})", true},
      {R"({"version":"10","gamePath_Android":"https://dl.example/app.apk"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.value_or("<unreachable>"));
    Flow run;
    run.prefs.SetString("UserAgreement", "agree");
    run.prefs.SetString("userName", "player01");
    run.http.SetResponder([&](const platform::HttpRequest&) {
      return c.body ? FakeHttpClient::Ok(*c.body) : FakeHttpClient::Unreachable();
    });
    run.Start();
    run.Ticks(3);
    auto* update = run.scene->FindObjectOfType<UI_Update>();
    if (c.upgrade) {
      ASSERT_NE(update, nullptr);
      EXPECT_EQ(update->ClickToUpgrade->text, UI_Language::ClickToUpgrade);
      EXPECT_TRUE(update->upgradeButton->gameObject().ActiveSelf());
      // Pressing the button opens the manifest's address through the shell, once, and the user
      // stays on the update screen: no log-in screen appears behind it.
      update->OnUpdate();
      ASSERT_EQ(run.shell.openedUrls.size(), 1u);
      EXPECT_EQ(run.shell.openedUrls[0], "https://dl.example/app.apk");
      EXPECT_EQ(run.scene->FindObjectOfType<UI_LogIn>(), nullptr);
    } else {
      EXPECT_EQ(update, nullptr) << "the user is not held on the update screen";
      EXPECT_NE(run.scene->FindObjectOfType<UI_LogIn>(), nullptr);
      EXPECT_TRUE(run.shell.openedUrls.empty());
    }
  }
}

TEST_F(StartupFlow, TheStoredLanguageIsInForceBeforeTheManifestArrives) {
  f.prefs.SetString("UserAgreement", "agree");
  f.prefs.SetString("LanguageSlect", "English");
  f.http.SetResponder([](const platform::HttpRequest&) { return std::nullopt; });  // held in flight
  f.Start();
  f.Ticks(2);
  auto* update = f.scene->FindObjectOfType<UI_Update>();
  ASSERT_NE(update, nullptr);
  // Checked while the request is still unanswered: both the static texts and the caption already
  // on screen must be English, so the stored choice cannot depend on the manifest.
  EXPECT_EQ(UI_Language::LogIn, "log in");
  EXPECT_EQ(update->ClickToUpgrade->text, "Checking for updates…");
  // Answers the request held since Start. The same screen object is used afterwards, because
  // version 3 keeps the user on it and only the caption changes.
  f.http.Reply(FakeHttpClient::Ok(R"({"version":"3","gamePath_Android":"https://dl.example/a.apk"})"));
  f.Ticks(2);
  EXPECT_EQ(update->ClickToUpgrade->text, "click to upgrade");
}

TEST_F(StartupFlow, UpdateWithoutAManifestDoesNothing) {
  f.prefs.SetString("UserAgreement", "agree");
  f.http.SetResponder([](const platform::HttpRequest&) { return std::nullopt; });
  f.Start();
  auto* update = f.scene->FindObjectOfType<UI_Update>();
  ASSERT_NE(update, nullptr);
  // The manifest is still in flight, so there is no address yet and the press must open nothing.
  update->OnUpdate();
  EXPECT_TRUE(f.shell.openedUrls.empty());
}

// The result is -1, 0 or 1, or nullopt when a version cannot be read. Parts are compared as
// numbers from the left, and missing parts count as 0: "2.0.0" equals "2", and "2.10" is above
// "2.9" because 10 is above 9. An empty part, a letter, a sign or a space makes the text
// unreadable. The twenty-digit number does not fit in 64 bits and must still compare as higher
// instead of wrapping.
TEST(CloudVersionCompare, ByValueOfEachPart) {
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> order;
  } cases[] = {
      {"2", "2", 0},      {"2.0", "2", 0},   {"2.0.0", "2", 0}, {"02", "2", 0},  {"1", "2", -1},
      {"1.9", "2", -1},   {"3", "2", 1},     {"2.1", "2", 1},   {"10", "9", 1},  {"2.10", "2.9", 1},
      {"", "2", std::nullopt}, {"v3", "2", std::nullopt}, {"2.", "2", std::nullopt}, {"3 ", "2", std::nullopt},
      {"-3", "2", std::nullopt}, {"99999999999999999999", "2", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CloudVersion::Compare(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

// Without the setting the capture component is not created at all. With it, a press is captured on
// the update screen, but not after the flow has moved on to an account screen.
TEST_F(StartupFlow, PressCaptureIsOffByDefaultAndNeverOnAccountScreens) {
  f.prefs.SetString("UserAgreement", "agree");
  f.http.SetResponder([](const platform::HttpRequest&) { return std::nullopt; });
  f.Start();
  EXPECT_EQ(f.scene->FindObjectOfType<UI_ScreenCapture>(), nullptr);

  Flow on;
  on.shell.captureSucceeds = true;
  on.settings.Set("captureOnPress", "true");
  on.settings.Set("dataDir", "/tmp/bx-flow-captures-unused");
  on.prefs.SetString("UserAgreement", "agree");
  on.http.SetResponder([](const platform::HttpRequest&) { return std::nullopt; });
  on.Start();
  ASSERT_NE(on.scene->FindObjectOfType<UI_ScreenCapture>(), nullptr);
  // A fixed clock keeps the real time out of the result.
  on.scene->FindObjectOfType<UI_ScreenCapture>()->nowMs = [] { return int64_t{1}; };
  // Down and up are given a frame each, so the scene handles them as two separate events.
  auto press = [&] {
    on.scene->InjectPointer({engine::PointerEvent::Type::Down, 5, 5, 0});
    on.scene->Tick(0.02);
    on.scene->InjectPointer({engine::PointerEvent::Type::Up, 5, 5, 0});
    on.scene->Tick(0.02);
  };
  press();
  EXPECT_EQ(on.shell.captures.size(), 1u) << "the update screen may be captured";
  // Version 2 asks for no upgrade, and no userName is stored, so the flow goes from the update
  // screen to registration.
  on.http.Reply(FakeHttpClient::Ok(R"({"version":"2"})"));
  on.Ticks(3);
  ASSERT_NE(on.scene->FindObjectOfType<UI_SignIn>(), nullptr);
  press();
  press();
  EXPECT_EQ(on.shell.captures.size(), 1u) << "never an account screen";
}

}  // namespace

namespace {

TEST(UiTest, AddButtonPutsALogInScreenUnderItTwiceTheSize) {
  Flow f;
  auto& t = f.scene->CreateObject("Test").AddComponent<UI_Test>();
  t.AddButton();
  EXPECT_EQ(f.scene->FindObjectOfType<UI_LogIn>(), nullptr) << "no template, nothing added";
  // The same call did nothing while this was null; once the template is set it adds the screen as
  // a child of the test object, at twice the scale.
  t.p_UI_LogIn = f.scene->templates().Get("UI_LogIn");
  t.AddButton();
  auto* login = f.scene->FindObjectOfType<UI_LogIn>();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->gameObject().Parent(), &t.gameObject());
  EXPECT_FLOAT_EQ(login->gameObject().transform().localScale.x, 2);
  t.endExplosion();
  // Collects over all captured entries, since other messages may surround the expected one. The
  // capture was switched on by Flow's constructor.
  bool logged = false;
  for (const auto& e : f.log.Captured()) logged |= e.text == "endExplosion";
  EXPECT_TRUE(logged);
}

}  // namespace

namespace {

TEST(AgreementLanguage, PickingEnglishOnTheFirstScreenSwitchesItAtOnceAndIsKept) {
  Flow f;
  f.Start();
  auto* a = f.scene->FindObjectOfType<UI_Agreement>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->title->text, "用户协议与隐私政策") << "Chinese until the user picks English";
  EXPECT_FALSE(f.prefs.HasKey("LanguageSlect")) << "showing the picker changes nothing";
  auto* picker = f.scene->FindObject("LanguageDropdown")->GetComponent<engine::Dropdown>();
  picker->SetValue(1);
  f.Ticks(1);
  EXPECT_EQ(a->title->text, "user agreement and privacy policy");
  EXPECT_EQ(f.prefs.GetString("LanguageSlect"), "English");
  UI_Language::SelectChinese();
}

}  // namespace
