#pragma once
// Password reset: a code sent to the account's e-mail, then the code and a new password. The reset goes for the
// user name and e-mail shown, and only when they are the ones the code was asked for.
#include <string>

#include "wire/CloudRecords.h"
#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

class UI_ResetPasssword : public engine::Component {
 public:
  engine::InputField* userNameInput = nullptr;
  engine::InputField* emilInput = nullptr;
  engine::InputField* verificationCodeInput = nullptr;
  engine::InputField* passwordInput = nullptr;
  engine::Text* UserName = nullptr;
  engine::Text* InputUserName = nullptr;
  engine::Text* Email = nullptr;
  engine::Text* InputEmail = nullptr;
  engine::Text* GetVerificationCode = nullptr;
  engine::Text* VerificationCode = nullptr;
  engine::Text* InputVerificationCode = nullptr;
  engine::Text* NewPassword = nullptr;
  engine::Text* InputPassword = nullptr;
  engine::Text* LogIn = nullptr;
  engine::Text* ResetPassword = nullptr;
  engine::Text* debugLog = nullptr;
  engine::Button* codeButton = nullptr;
  engine::Button* resetButton = nullptr;
  engine::Text* resetButtonCaption = nullptr;
  engine::Template p_UI_LogIn;
  // The user name and e-mail of the last code request on this screen, else the stored ones.
  CloudUserData requestData;

  void Awake() override;
  void OnGetVerificationCode();
  void onCloudCallBcakVerificationCode(const std::string& data);
  void OnResetPassword();
  void onCloudCallBcakResetPassword(const std::string& data);
  void ToLogIn();

 private:
  void SetLabels();
};
