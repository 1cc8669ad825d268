#include "app/flow/FlowTemplates.h"

#include "app/account/AccountForm.h"
#include "app/flow/UI_Agreement.h"
#include "app/flow/UI_Settings.h"
#include "app/flow/UI_Update.h"
#include "app/framework/UiBuild.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace flow {

namespace {
const uib::Theme& kTheme = uib::Theme::Default();
const Color& kBackground = kTheme.background;
const Color& kPrimary = kTheme.primary;
const Color& kSecondary = kTheme.secondary;
const Color& kLink = kTheme.link;


void BuildAgreement(GameObject& root) {
  account::MakeScreen(root, kBackground, false);
  auto& a = root.AddComponent<UI_Agreement>();
  MakeLanguagePicker(root, uib::kTopRight, {-24, -24}, {200, 56});
  GameObject& col = account::Column(root, 760);
  a.title = &account::Title(col, "Title");
  a.intro = &uib::Label(col, "Intro", "", {0, 0}, {0, 0}, {100, 120}, 28);
  uib::Prefer(a.intro->gameObject(), 120);
  GameObject& docs = account::ButtonRow(col, "Documents");
  Button& agreement = account::RowButton(docs, "UserAgreementButton", kLink);
  a.agreementCaption = &account::CaptionOf(agreement);
  Button& privacy = account::RowButton(docs, "PrivacyButton", kLink);
  a.privacyCaption = &account::CaptionOf(privacy);
  GameObject& answer = account::ButtonRow(col, "Answer");
  Button& agree = account::RowButton(answer, "AgreeButton", kPrimary);
  a.agreeCaption = &account::CaptionOf(agree);
  Button& disagree = account::RowButton(answer, "DisagreeButton", kSecondary);
  a.disagreeCaption = &account::CaptionOf(disagree);
  agreement.onClick.AddListener([&a] { a.OnUserAgreement(); });
  privacy.onClick.AddListener([&a] { a.OnPrivacy(); });
  agree.onClick.AddListener([&a] { a.OnAgree(); });
  disagree.onClick.AddListener([&a] { a.OnDisagree(); });
  Scene& scene = root.scene();
  a.p_Update = account::TemplateOrNamed(scene, "UI_Update");
  a.p_Agreement = account::TemplateOrNamed(scene, "UI_UserAgreementDoc");
  a.p_Privacy = account::TemplateOrNamed(scene, "UI_PrivacyDoc");
}

void BuildDoc(GameObject& root, int document) {
  root.AddComponent<RectTransform>().Stretch();
  root.AddComponent<Image>().color = Color{0, 0, 0, 0.45f};
  auto& d = root.AddComponent<UI_Doc>();
  d.document = document;
  GameObject& card = uib::Card(root, "Card", uib::kCenter, {0, 0}, {820, 600}, 28, 18);
  d.title = &account::Title(card, "Title");
  d.body = &uib::Label(card, "Body", "", {0, 0}, {0, 0}, {100, 360}, 26);
  d.body->alignment = Text::Align::UpperLeft;
  uib::Prefer(d.body->gameObject(), 360);
  GameObject& row = account::ButtonRow(card, "Buttons");
  Button& close = account::RowButton(row, "ExitButton", kPrimary);
  close.cancel = true;
  d.closeCaption = &account::CaptionOf(close);
  close.onClick.AddListener([&d] { d.OnExit(); });
}

void BuildUpdate(GameObject& root) {
  account::MakeScreen(root, kBackground, false);
  auto& u = root.AddComponent<UI_Update>();
  GameObject& col = account::Column(root, 720);
  account::Title(col, "Title").text = "Brevantix";
  u.ClickToUpgrade = &uib::Label(col, "ClickToUpgrade", "", {0, 0}, {0, 0}, {100, 80}, 30);
  uib::Prefer(u.ClickToUpgrade->gameObject(), 80);
  u.addressText = &uib::Label(col, "Address", "", {0, 0}, {0, 0}, {100, 44}, 22, Color::Rgb(60, 70, 90));
  uib::Prefer(u.addressText->gameObject(), 44);
  GameObject& row = account::ButtonRow(col, "Buttons");
  Button& upgrade = account::RowButton(row, "UpgradeButton", kPrimary);
  u.upgradeButton = &upgrade;
  upgrade.onClick.AddListener([&u] { u.OnUpdate(); });
  Button& later = account::RowButton(row, "LaterButton", kSecondary);
  later.cancel = true;
  u.laterButton = &later;
  later.onClick.AddListener([&u] { u.OnLater(); });
  u.statusText = &account::StatusLine(col);
  Scene& scene = root.scene();
  u.p_UI_Login = account::TemplateOrNamed(scene, "UI_LogIn");
  u.p_UI_Signin = account::TemplateOrNamed(scene, "UI_SignIn");
}

// The settings form: one label column of one width and one row height, so the controls' edges line up and
// every label sits level with its control.
constexpr float kSettingRow = 52;
constexpr float kSettingLabel = 230;

GameObject& SettingRow(GameObject& col, const std::string& name, Text*& label) {
  GameObject& row = account::ButtonRow(col, name + "Row");
  uib::Prefer(row, kSettingRow);
  // The label keeps its width; the control takes the rest of the row.
  row.GetComponent<HorizontalLayoutGroup>()->childForceExpandWidth = false;
  label = &uib::Label(row, name + "Label", "", {0, 0}, {0, 0}, {kSettingLabel, kSettingRow},
                      uib::Theme::Default().bodySize);
  label->alignment = Text::Align::MiddleRight;
  auto& le = uib::Prefer(label->gameObject(), kSettingRow, 0);
  le.preferredWidth = le.minWidth = kSettingLabel;
  return row;
}

template <class Control>
Control& InRow(Control& c) {
  uib::Prefer(c.gameObject(), kSettingRow, 1);
  return c;
}

Dropdown& DropdownRow(GameObject& col, const std::string& name, Text*& label) {
  GameObject& row = SettingRow(col, name, label);
  return InRow(uib::Dropdown(row, name + "Dropdown", {"", ""}, {0, 0}, {0, 0}, {300, kSettingRow}));
}

void BuildSettings(GameObject& root) {
  account::MakeScreen(root, kBackground, false);
  auto& s = root.AddComponent<UI_Settings>();
  GameObject& col = account::Column(root, 820);
  col.GetComponent<VerticalLayoutGroup>()->spacing = 10;
  s.title = &account::Title(col, "Title");
  s.languageDropdown = &InRow(MakeLanguagePicker(SettingRow(col, "Language", s.languageLabel), {0, 0}, {0, 0},
                                                 {300, kSettingRow}));
  s.deviceDropdown = &DropdownRow(col, "Device", s.deviceLabel);
  s.kindDropdown = &DropdownRow(col, "Kind", s.kindLabel);
  s.patternDropdown = &DropdownRow(col, "Pattern", s.patternLabel);
  s.backendInput = &InRow(uib::Input(SettingRow(col, "Backend", s.backendLabel), "backendInput", "", {0, 0},
                                         {0, 0}, {300, kSettingRow}));
  s.soundToggle =
      &InRow(uib::Toggle(SettingRow(col, "Sound", s.soundLabel), "SoundToggle", "", {0, 0}, {0, 0}, {300, kSettingRow}));
  s.soundCaption = s.soundToggle->gameObject().Find("Label")->GetComponent<Text>();
  GameObject& row = account::ButtonRow(col, "Buttons");
  uib::Prefer(row, kSettingRow);
  Button& save = account::RowButton(row, "SaveButton", kPrimary);
  s.saveCaption = &account::CaptionOf(save);
  Button& back = account::RowButton(row, "BackButton", kSecondary);
  back.cancel = true;
  s.backCaption = &account::CaptionOf(back);
  // What concerns the account and its plays, apart from the form's own save and back.
  GameObject& more = account::ButtonRow(col, "AccountButtons");
  uib::Prefer(more, kSettingRow);
  Button& resend = account::RowButton(more, "ResendButton", kSecondary);
  Button& logOut = account::RowButton(more, "LogOutButton", uib::Theme::Default().danger);
  s.logOutCaption = &account::CaptionOf(logOut);
  s.resendCaption = &account::CaptionOf(resend);
  resend.onClick.AddListener([&s] { s.OnResendSetAside(); });
  for (Button* b : {&save, &back, &resend, &logOut}) uib::Prefer(b->gameObject(), kSettingRow, 1);
  s.debugLog = &account::StatusLine(col);
  uib::Prefer(s.debugLog->gameObject(), 64);
  save.onClick.AddListener([&s] { s.OnSave(); });
  logOut.onClick.AddListener([&s] { s.OnLogOut(); });
  back.onClick.AddListener([&s] { s.OnBack(); });
  s.p_Back = account::TemplateOrNamed(root.scene(), "UIG_ModeSlect");
  s.p_LogIn = account::TemplateOrNamed(root.scene(), "UI_LogIn");
}
}  // namespace

// Call this before a screen is opened by one of these names. "start" and "UI_Agreement" share one
// builder, so a change to it shows under both names.
void RegisterTemplates(TemplateRegistry& registry) {
  registry.Register("UI_Agreement", BuildAgreement);
  // The app's first screen.
  registry.Register("start", BuildAgreement);
  // A builder takes only the root, so a small lambda supplies the document number.
  registry.Register("UI_UserAgreementDoc", [](GameObject& root) { BuildDoc(root, 0); });
  registry.Register("UI_PrivacyDoc", [](GameObject& root) { BuildDoc(root, 1); });
  registry.Register("UI_Update", BuildUpdate);
  registry.Register("UI_Settings", BuildSettings);
}

}  // namespace flow
