#include "app/account/AccountTemplates.h"

#include "app/account/AccountForm.h"
#include "app/account/UI_LogIn.h"
#include "app/account/UI_ResetPasssword.h"
#include "app/account/UI_SignIn.h"
#include "app/account/UI_SignOutPop.h"
#include "app/framework/UiBuild.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using CT = InputField::ContentType;

namespace account {

namespace {
const uib::Theme& kTheme = uib::Theme::Default();
const Color& kBackground = kTheme.background;
const Color& kPrimary = kTheme.primary;
const Color& kSecondary = kTheme.secondary;
const Color& kDanger = kTheme.danger;

void BuildLogIn(GameObject& root) {
  MakeScreen(root, kBackground);
  auto& s = root.AddComponent<UI_LogIn>();
  GameObject& col = Column(root, 720);
  Title(col, "TitleLogIn").text = "Brevantix";
  s.userNameInput = &FieldRow(col, "UserName", s.UserName, "userNameInput");
  s.passwordInput = &FieldRow(col, "Password", s.Password, "passwordInput", CT::Password);
  GameObject& row = ButtonRow(col, "Buttons");
  Button& logIn = RowButton(row, "LogInButton", kPrimary);
  s.LogIn = &CaptionOf(logIn);
  s.logInButton = &logIn;
  Button& signIn = RowButton(row, "SignInButton", kSecondary);
  s.SignIn = &CaptionOf(signIn);
  Button& reset = RowButton(row, "ResetPasswordButton", kSecondary);
  s.ResetPassword = &CaptionOf(reset);
  s.debugLog = &StatusLine(col);
  logIn.onClick.AddListener([&s] { s.OnLogIn(); });
  signIn.onClick.AddListener([&s] { s.OnSignIn(); });
  reset.onClick.AddListener([&s] { s.OnResetPassword(); });
  // Return in the password field logs in, unless a log-in is already on its way.
  s.passwordInput->onSubmit.AddListener([&s](const std::string&) {
    if (s.logInButton->interactable) s.OnLogIn();
  });
  Scene& scene = root.scene();
  s.p_UI_SignIn = TemplateOrNamed(scene, "UI_SignIn");
  s.p_UI_ResetPasssword = TemplateOrNamed(scene, "UI_ResetPasssword");
  s.p_UIG_ModeSlect = TemplateOrNamed(scene, "UIG_ModeSlect");
}

void BuildSignIn(GameObject& root) {
  MakeScreen(root, kBackground);
  auto& s = root.AddComponent<UI_SignIn>();
  GameObject& col = Column(root, 720);
  Title(col, "TitleSignIn").text = "Brevantix";
  s.userNameInput = &FieldRow(col, "UserName", s.UserName, "userNameInput");
  s.passwordInput = &FieldRow(col, "Password", s.Password, "passwordInput", CT::Password);
  s.emailInput = &FieldRow(col, "Email", s.Email, "emailInput", CT::EmailAddress);
  GameObject& row = ButtonRow(col, "Buttons");
  Button& signIn = RowButton(row, "SignInButton", kPrimary);
  s.SignIn = &CaptionOf(signIn);
  s.signInButton = &signIn;
  Button& logIn = RowButton(row, "LogInButton", kSecondary);
  logIn.cancel = true;
  s.LogIn = &CaptionOf(logIn);
  Button& signOut = RowButton(row, "SignOutButton", kDanger);
  s.SignOut = &CaptionOf(signOut);
  s.signOutButton = &signOut;
  s.debugLog = &StatusLine(col);
  signIn.onClick.AddListener([&s] { s.OnSignIn(); });
  logIn.onClick.AddListener([&s] { s.OnLogIn(); });
  signOut.onClick.AddListener([&s] { s.OnSignOut(); });
  s.passwordInput->onSubmit.AddListener([&s](const std::string&) {
    if (s.signInButton->interactable) s.OnSignIn();
  });
  Scene& scene = root.scene();
  s.p_UI_LogIn = TemplateOrNamed(scene, "UI_LogIn");
  s.p_UI_Pop = TemplateOrNamed(scene, "UI_SignOutPop");
  s.p_UI_SportSlect = TemplateOrNamed(scene, "UI_SportSlect");
}

void BuildSignOutPop(GameObject& root) {
  // Laid over the registration screen: a dimmed cover that takes every touch, and the question in a card.
  root.AddComponent<RectTransform>().Stretch();
  root.AddComponent<Image>().color = Color{0, 0, 0, 0.45f};
  auto& p = root.AddComponent<UI_SignOutPop>();
  GameObject& card = uib::Box(root, "Card", uib::kCenter, {0, 0}, {640, 330});
  auto& cardImage = card.AddComponent<Image>();
  cardImage.color = Color::Rgb(255, 255, 255);
  cardImage.cornerRadius = 14;
  auto& v = card.AddComponent<VerticalLayoutGroup>();
  v.padding = Padding::All(24);
  v.spacing = 20;
  p.SignOutMsg = &uib::Label(card, "SignOutMsg", "", {0, 0}, {0, 0}, {100, 160}, 26);
  auto& le = p.SignOutMsg->gameObject().AddComponent<LayoutElement>();
  le.preferredHeight = le.minHeight = 160;
  le.flexibleWidth = 1;
  GameObject& row = ButtonRow(card, "Buttons");
  Button& yes = RowButton(row, "YesButton", kDanger);
  p.Yes = &CaptionOf(yes);
  Button& no = RowButton(row, "NoButton", kSecondary);
  no.cancel = true;
  p.No = &CaptionOf(no);
  yes.onClick.AddListener([&p] { p.OnYes(); });
  no.onClick.AddListener([&p] { p.OnNo(); });
}

void BuildReset(GameObject& root) {
  MakeScreen(root, kBackground);
  auto& s = root.AddComponent<UI_ResetPasssword>();
  GameObject& col = Column(root, 760);
  s.ResetPassword = &Title(col, "ResetPassword");
  s.userNameInput = &FieldRow(col, "UserName", s.UserName, "userNameInput");
  s.emilInput = &FieldRow(col, "Email", s.Email, "emilInput", CT::EmailAddress);
  GameObject& codeRow = ButtonRow(col, "CodeButtons");
  Button& code = RowButton(codeRow, "GetVerificationCodeButton", kSecondary);
  s.GetVerificationCode = &CaptionOf(code);
  s.codeButton = &code;
  s.verificationCodeInput = &FieldRow(col, "VerificationCode", s.VerificationCode, "verificationCodeInput");
  s.passwordInput = &FieldRow(col, "NewPassword", s.NewPassword, "passwordInput", CT::Password);
  GameObject& row = ButtonRow(col, "Buttons");
  Button& reset = RowButton(row, "ResetPasswordButton", kPrimary);
  s.resetButton = &reset;
  s.resetButtonCaption = &CaptionOf(reset);
  Button& logIn = RowButton(row, "LogInButton", kSecondary);
  logIn.cancel = true;
  s.LogIn = &CaptionOf(logIn);
  s.debugLog = &StatusLine(col);
  code.onClick.AddListener([&s] { s.OnGetVerificationCode(); });
  reset.onClick.AddListener([&s] { s.OnResetPassword(); });
  logIn.onClick.AddListener([&s] { s.ToLogIn(); });
  s.passwordInput->onSubmit.AddListener([&s](const std::string&) {
    if (s.resetButton->interactable) s.OnResetPassword();
  });
  s.p_UI_LogIn = TemplateOrNamed(root.scene(), "UI_LogIn");
}
}  // namespace

void RegisterTemplates(TemplateRegistry& registry) {
  registry.Register("UI_LogIn", BuildLogIn);
  registry.Register("UI_SignIn", BuildSignIn);
  registry.Register("UI_SignOutPop", BuildSignOutPop);
  registry.Register("UI_ResetPasssword", BuildReset);
}

}  // namespace account
