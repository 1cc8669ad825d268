#include "app/account/UI_ResetPasssword.h"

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
#include "engine/Utf8.h"

namespace {
std::string TextOf(const engine::InputField* f) { return f ? f->text : std::string(); }
}  // namespace

void UI_ResetPasssword::Awake() {
  // The stored pair also counts as the pair of a code request: a user who comes back to this
  // screen with a code already in the mail can use it at once, provided both fields stay as filled
  // in.
  requestData.userName = scene().prefs().GetString("userName");
  requestData.email = scene().prefs().GetString("email");
  if (userNameInput && !requestData.userName.empty()) userNameInput->SetText(requestData.userName);
  if (emilInput && !requestData.email.empty()) emilInput->SetText(requestData.email);
  // Captions are set once here, as this class has no Update override.
  SetLabels();
}

void UI_ResetPasssword::SetLabels() {
  auto set = [](engine::Text* t, const std::string& s) {
    if (t) t->text = s;
  };
  set(UserName, UI_Language::UserName);
  set(InputUserName, UI_Language::InputUserName);
  set(Email, UI_Language::Email);
  set(InputEmail, UI_Language::InputEmail);
  set(GetVerificationCode, UI_Language::GetVerificationCode);
  set(VerificationCode, UI_Language::VerificationCode);
  set(InputVerificationCode, UI_Language::InputVerificationCode);
  set(NewPassword, UI_Language::NewPassword);
  set(InputPassword, UI_Language::InputPassword);
  set(LogIn, UI_Language::LogIn);
  set(ResetPassword, UI_Language::ResetPassword);
  set(resetButtonCaption, UI_Language::ResetPassword);
  if (userNameInput) userNameInput->placeholder = UI_Language::InputUserName;
  if (emilInput) emilInput->placeholder = UI_Language::InputEmail;
  if (verificationCodeInput) verificationCodeInput->placeholder = UI_Language::InputVerificationCode;
  if (passwordInput) passwordInput->placeholder = UI_Language::InputPassword;
}

void UI_ResetPasssword::OnGetVerificationCode() {
  const std::string name = TextOf(userNameInput);
  const std::string email = TextOf(emilInput);
  if (!account::LongEnough(name, account::kMinLength)) {
    uib::SetStatus(debugLog, UI_Language::The_length_of_the_username_is_not_enough, uib::Tone::Error);
    return;
  }
  if (!account::LongEnough(email, account::kMinLength)) {
    uib::SetStatus(debugLog, UI_Language::email_name_is_incorrect, uib::Tone::Error);
    return;
  }
  requestData.userName = name;
  requestData.email = email;
  if (codeButton) codeButton->interactable = false;
  StartRoutine(CloudFunRequest::CallCloudFunction(
      CloudFunUrl::gameSendRetrievalCode(scene()), requestData.ToText(),
      [this](const std::string& data) { onCloudCallBcakVerificationCode(data); }));
}

void UI_ResetPasssword::onCloudCallBcakVerificationCode(const std::string& data) {
  if (codeButton) codeButton->interactable = true;
  if (CloudFunRequest::IsFailure(data)) {
    uib::SetStatus(debugLog, CloudFunRequest::FailureText(data), uib::Tone::Error);
    return;
  }
  auto reply = CloudFunRequest::ParseReply<CloudCallBackLogInData>(data, log());
  if (!reply) return;
  if (reply->state == E_LogInState::no_user) {
    uib::SetStatus(debugLog, UI_Language::user_name_does_not_exist, uib::Tone::Error);
  } else if (reply->state == E_LogInState::send_fail) {
    uib::SetStatus(debugLog, UI_Language::Failed_to_send_the_verification_code, uib::Tone::Error);
  } else if (reply->state == E_LogInState::send_success) {
    uib::SetStatus(debugLog, UI_Language::verification_code_is_sent_successfully, uib::Tone::Success);
    scene().prefs().SetString("email", requestData.email);
  }
}

void UI_ResetPasssword::OnResetPassword() {
  const std::string code = TextOf(verificationCodeInput);
  const std::string pw = TextOf(passwordInput);
  if (engine::Utf8Length(code) != account::kCodeLength) {
    uib::SetStatus(debugLog, UI_Language::Verification_code_error, uib::Tone::Error);
    return;
  }
  // The new password has to pass the log-in rule, or the user could not log in with it.
  if (!account::LongEnough(pw, account::kMinLength)) {
    uib::SetStatus(debugLog, UI_Language::The_length_of_the_password_is_not_enough, uib::Tone::Error);
    return;
  }
  // A code is for the account it was asked for: resetting another name or address needs a new code.
  if (TextOf(userNameInput) != requestData.userName || TextOf(emilInput) != requestData.email ||
      requestData.userName.empty()) {
    uib::SetStatus(debugLog, UI_Language::Get_a_new_code, uib::Tone::Error);
    return;
  }
  requestData.retrievalCode = code;
  requestData.password = pw;
  if (resetButton) resetButton->interactable = false;
  StartRoutine(CloudFunRequest::CallCloudFunction(
      CloudFunUrl::gameRetrievalPassward(scene()), requestData.ToText(),
      [this](const std::string& data) { onCloudCallBcakResetPassword(data); }));
}

void UI_ResetPasssword::onCloudCallBcakResetPassword(const std::string& data) {
  if (resetButton) resetButton->interactable = true;
  if (CloudFunRequest::IsFailure(data)) {
    uib::SetStatus(debugLog, CloudFunRequest::FailureText(data), uib::Tone::Error);
    return;
  }
  auto reply = CloudFunRequest::ParseReply<CloudCallBackLogInData>(data, log());
  if (!reply) return;
  if (reply->state == E_LogInState::reset_fail) {
    uib::SetStatus(debugLog, UI_Language::Verification_code_error, uib::Tone::Error);
  } else if (reply->state == E_LogInState::reset_success) {
    std::string text = UI_Language::Password_reset_succeeded;
    // The log-in form prefills a matching pair; an account id of another name would be wrong for this one.
    if (scene().prefs().GetString("userName") != requestData.userName) scene().prefs().DeleteKey("_id");
    scene().prefs().SetString("userName", requestData.userName);
    if (auto why = account::RememberPassword(scene(), requestData.password); !why.empty()) text += "\n" + why;
    uib::SetStatus(debugLog, text, uib::Tone::Success);
    if (resetButton) resetButton->interactable = false;
    Invoke([this] { ToLogIn(); }, 1.0);
  }
}

void UI_ResetPasssword::ToLogIn() { Prefab_Manage::SwitchObject(&gameObject(), p_UI_LogIn); }
