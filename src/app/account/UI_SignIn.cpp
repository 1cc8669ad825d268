#include "app/account/UI_SignIn.h"

#include "app/account/AccountForm.h"
#include "app/account/UI_SignOutPop.h"
#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

void UI_SignIn::Awake() {
  // Drops whatever text the template carries, so the message line starts empty.
  if (debugLog) debugLog->text.clear();
  Update();
}

void UI_SignIn::Update() {
  auto set = [](engine::Text* t, const std::string& s) {
    if (t) t->text = s;
  };
  set(UserName, UI_Language::UserName);
  set(Password, UI_Language::Password);
  set(Email, UI_Language::EmailOptional);
  set(LogIn, UI_Language::LogIn);
  set(SignIn, UI_Language::SignIn);
  set(SignOut, UI_Language::SignOut);
  set(InputUserName, UI_Language::InputUserName);
  set(InputPassword, UI_Language::InputPassword);
  if (userNameInput) userNameInput->placeholder = UI_Language::InputUserName;
  if (passwordInput) passwordInput->placeholder = UI_Language::InputPassword;
  if (emailInput) emailInput->placeholder = UI_Language::InputEmail;
}

void UI_SignIn::OnSignIn() {
  const std::string name = userNameInput ? userNameInput->text : "";
  const std::string pw = passwordInput ? passwordInput->text : "";
  if (const std::string why = account::NameAndPasswordRefusal(name, pw); !why.empty()) {
    uib::SetStatus(debugLog, why, uib::Tone::Error);
    return;
  }
  const std::string email = emailInput ? emailInput->text : "";
  if (!email.empty() && !account::LongEnough(email, account::kMinLength)) {
    uib::SetStatus(debugLog, UI_Language::email_name_is_incorrect, uib::Tone::Error);
    return;
  }
  requestData.userName = name;
  requestData.password = pw;
  requestData.email = email;
  if (signInButton) signInButton->interactable = false;
  StartRoutine(CloudFunRequest::CallCloudFunction(CloudFunUrl::gameSignIn(scene()), requestData.ToText(),
                                                  [this](const std::string& data) { onCloudCallBcak(data); }));
}

void UI_SignIn::onCloudCallBcak(const std::string& data) {
  if (signInButton) signInButton->interactable = true;
  if (CloudFunRequest::IsFailure(data)) {
    uib::SetStatus(debugLog, CloudFunRequest::FailureText(data), uib::Tone::Error);
    return;
  }
  auto reply = CloudFunRequest::ParseReply<CloudCallBackLogInData>(data, log());
  if (!reply) return;
  if (reply->state == E_LogInState::signin_fail) {
    uib::SetStatus(debugLog, UI_Language::Choose_another_username, uib::Tone::Error);
  } else if (reply->state == E_LogInState::signin_success) {
    std::string text = UI_Language::Sign_in_successful;
    if (auto why = account::RememberAccount(scene(), reply->_id, requestData.userName, requestData.password);
        !why.empty())
      text += "\n" + why;
    if (!requestData.email.empty()) scene().prefs().SetString("email", requestData.email);
    uib::SetStatus(debugLog, text, uib::Tone::Success);
    if (signInButton) signInButton->interactable = false;
    Invoke([this] { ToSportSlect(); }, 1.0);
  }
}

void UI_SignIn::ToSportSlect() { Prefab_Manage::SwitchObject(&gameObject(), p_UI_SportSlect); }
void UI_SignIn::OnLogIn() { Prefab_Manage::SwitchObject(&gameObject(), p_UI_LogIn); }

void UI_SignIn::OnSignOut() {
  engine::GameObject* pop = Prefab_Manage::AddUI(&gameObject(), p_UI_Pop);
  if (!pop) return;
  // _SignOut is passed as a callback, so no request starts until the pop-up's OnYes runs it; OnNo
  // destroys the pop-up without calling it.
  if (auto* p = pop->GetComponent<UI_SignOutPop>()) p->SetSignOutFun([this] { _SignOut(); });
}

void UI_SignIn::_SignOut() {
  const std::string name = userNameInput ? userNameInput->text : "";
  const std::string pw = passwordInput ? passwordInput->text : "";
  if (const std::string why = account::NameAndPasswordRefusal(name, pw); !why.empty()) {
    uib::SetStatus(debugLog, why, uib::Tone::Error);
    return;
  }
  requestData.userName = name;
  requestData.password = pw;
  // Deletion sends only the name and password: an e-mail typed for a registration is not part of it.
  CloudUserDataSignIn body;
  body.userName = name;
  body.password = pw;
  if (signOutButton) signOutButton->interactable = false;
  StartRoutine(CloudFunRequest::CallCloudFunction(CloudFunUrl::gameSignOut(scene()), body.ToText(),
                                                  [this](const std::string& data) { onCloudCallBcakSignOut(data); }));
}

void UI_SignIn::onCloudCallBcakSignOut(const std::string& data) {
  if (signOutButton) signOutButton->interactable = true;
  if (CloudFunRequest::IsFailure(data)) {
    uib::SetStatus(debugLog, CloudFunRequest::FailureText(data), uib::Tone::Error);
    return;
  }
  auto reply = CloudFunRequest::ParseReply<CloudCallBackLogInData>(data, log());
  if (!reply) return;
  if (reply->state == E_LogInState::signout_no_user) {
    uib::SetStatus(debugLog, UI_Language::user_name_does_not_exist, uib::Tone::Error);
  } else if (reply->state == E_LogInState::signout_password_error) {
    uib::SetStatus(debugLog, UI_Language::The_username_or_password_is_incorrect, uib::Tone::Error);
  } else if (reply->state == E_LogInState::signout_success) {
    // The inputs may name another account than the stored one; only the stored one's traces go.
    if (requestData.userName == scene().prefs().GetString("userName")) account::ForgetAccount(scene());
    uib::SetStatus(debugLog, UI_Language::Sign_out_successful, uib::Tone::Success);
  }
}
