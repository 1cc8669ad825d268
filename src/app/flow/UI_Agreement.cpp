#include "app/flow/UI_Agreement.h"

#include "app/flow/UI_ScreenCapture.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "app/language/UI_LanguageSlect.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

namespace {
void Set(engine::Text* t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

void UI_Agreement::Awake() {
  // The one start-up screen every run passes: the debugging capture goes on here, and lives beside the screens.
  if (auto* settings = scene().services().Get<Settings>();
      settings && settings->GetBool("captureOnPress", false) && !scene().FindObjectOfType<UI_ScreenCapture>())
    scene().CreateObject("ScreenCapture").AddComponent<UI_ScreenCapture>();
  // A stored value other than "English", or none at all, selects index 0, Chinese. This comes
  // before both ways out of Awake, so the next screen has the language too.
  UI_Language::SelectLanguage(scene().prefs().GetString(UI_LanguageSlect::kPrefKey) == "English" ? 1 : 0);
  if (scene().prefs().GetString("UserAgreement") == "agree") {
    OnAgree();
    return;
  }
  // Fills the captions at once instead of leaving them empty until the first frame update.
  Update();
}

void UI_Agreement::Update() {
  Set(title, UI_Language::AgreementTitle);
  Set(intro, UI_Language::AgreementIntro);
  Set(agreeCaption, UI_Language::Agree);
  Set(disagreeCaption, UI_Language::Disagree);
  Set(agreementCaption, UI_Language::UserAgreement);
  Set(privacyCaption, UI_Language::PrivacyPolicy);
}

void UI_Agreement::OnAgree() {
  // Once the switch has begun to destroy this object, a further press must not open the update
  // screen a second time.
  if (IsDestroying()) return;
  log().Info("OnAgree");
  scene().prefs().SetString("UserAgreement", "agree");
  Prefab_Manage::SwitchObject(&gameObject(), p_Update);
}

void UI_Agreement::OnDisagree() {
  log().Info("OnDisagree");
  scene().shell().Quit();
}

void UI_Agreement::OnUserAgreement() {
  log().Info("OnUserAgreement");
  Prefab_Manage::AddUI(&gameObject(), p_Agreement);
}

void UI_Agreement::OnPrivacy() {
  log().Info("OnPrivacy");
  Prefab_Manage::AddUI(&gameObject(), p_Privacy);
}

void UI_Doc::Update() {
  Set(title, document == 0 ? UI_Language::UserAgreement : UI_Language::PrivacyPolicy);
  Set(body, document == 0 ? UI_Language::UserAgreementText : UI_Language::PrivacyText);
  Set(closeCaption, UI_Language::Close);
}

void UI_Doc::OnExit() { gameObject().Destroy(); }

engine::Dropdown& MakeLanguagePicker(engine::GameObject& parent, engine::Vec2 anchor, engine::Vec2 pos,
                                     engine::Vec2 size) {
  engine::Dropdown& d = uib::Dropdown(parent, "LanguageDropdown", {"中文", "English"}, anchor, pos, size);
  engine::Scene& scene = parent.scene();
  d.SetValueWithoutNotify(scene.prefs().GetString(UI_LanguageSlect::kPrefKey) == "English" ? 1 : 0);
  d.onValueChanged.AddListener([&scene](int index) {
    UI_Language::SelectLanguage(index);
    scene.prefs().SetString(UI_LanguageSlect::kPrefKey, index == 0 ? "Chinese" : "English");
  });
  return d;
}
