#include "app/account/UI_LogIn.h"

#include "app/account/AccountForm.h"
#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

void UI_LogIn::Awake() {
  requestData.userName = scene().prefs().GetString("userName");
  requestData.password = account::StoredPassword(scene());
  if (userNameInput && !requestData.userName.empty()) userNameInput->SetText(requestData.userName);
  if (passwordInput && !requestData.password.empty()) passwordInput->SetText(requestData.password);
  Update();
}

// Captions are read from UI_Language again on each call, so a changed language shows up without
// rebuilding the screen; unset text pointers are skipped.
void UI_LogIn::Update() {
  auto set = [](engine::Text* t, const std::string& s) {
    if (t) t->text = s;
  };
  set(UserName, UI_Language::UserName);
  set(Password, UI_Language::Password);
  set(LogIn, UI_Language::LogIn);
  set(SignIn, UI_Language::SignIn);
  set(ResetPassword, UI_Language::ResetPassword);
  set(InputUserName, UI_Language::InputUserName);
  set(InputPassword, UI_Language::InputPassword);
  if (userNameInput) userNameInput->placeholder = UI_Language::InputUserName;
  if (passwordInput) passwordInput->placeholder = UI_Language::InputPassword;
}

void UI_LogIn::OnLogIn() {
  const std::string name = userNameInput ? userNameInput->text : "";
  const std::string pw = passwordInput ? passwordInput->text : "";
  const std::string line = "OnLogIn:" + name;
  uib::SetStatus(debugLog, line, uib::Tone::Pending);
  log().Info(line);
  if (const std::string why = account::NameAndPasswordRefusal(name, pw); !why.empty()) {
    uib::SetStatus(debugLog, why, uib::Tone::Error);
    return;
  }
  requestData.userName = name;
  requestData.password = pw;
  if (logInButton) logInButton->interactable = false;
  // The six members as always; a device token of an earlier log-in after them, which a backend may ignore.
  auto body = requestData.ToJson();
  if (const std::string token = account::StoredDeviceToken(scene()); !token.empty()) body["deviceToken"] = token;
  StartRoutine(CloudFunRequest::CallCloudFunction(CloudFunUrl::gameLogIn(scene()), wire::ToText(body),
                                                  [this](const std::string& data) { onCloudCallBcak(data); }));
}

void UI_LogIn::onCloudCallBcak(const std::string& data) {
  if (logInButton) logInButton->interactable = true;
  if (CloudFunRequest::IsFailure(data)) {
    uib::SetStatus(debugLog, CloudFunRequest::FailureText(data), uib::Tone::Error);
    return;
  }
  auto reply = CloudFunRequest::ParseReply<CloudCallBackLogInData>(data, log());
  if (!reply) return;
  if (reply->state == E_LogInState::login_fail) {
    uib::SetStatus(debugLog, UI_Language::The_username_or_password_is_incorrect, uib::Tone::Error);
  } else if (reply->state == E_LogInState::login_success) {
    std::string text = UI_Language::Login_successful;
    if (auto why = account::RememberAccount(scene(), reply->_id, requestData.userName, requestData.password);
        !why.empty())
      text += "\n" + why;
    account::RememberDeviceToken(scene(), account::DeviceTokenOf(data));
    uib::SetStatus(debugLog, text, uib::Tone::Success);
    if (logInButton) logInButton->interactable = false;  // on its way out
    Invoke([this] { ToModeSlect(); }, 1.0);
  }
}

void UI_LogIn::ToModeSlect() { Prefab_Manage::SwitchObject(&gameObject(), p_UIG_ModeSlect); }
void UI_LogIn::OnSignIn() { Prefab_Manage::SwitchObject(&gameObject(), p_UI_SignIn); }
void UI_LogIn::OnResetPassword() { Prefab_Manage::SwitchObject(&gameObject(), p_UI_ResetPasssword); }
