#pragma once
// The log-in screen: user name and masked password (prefilled from the stored account and the credential
// store), log-in against the cloud, then on to the device mode menu a second later.
#include <string>

#include "wire/CloudRecords.h"
#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

class UI_LogIn : public engine::Component {
 public:
  engine::InputField* userNameInput = nullptr;
  engine::InputField* passwordInput = nullptr;
  engine::Text* UserName = nullptr;
  engine::Text* Password = nullptr;
  engine::Text* InputUserName = nullptr;
  engine::Text* InputPassword = nullptr;
  engine::Text* LogIn = nullptr;
  engine::Text* SignIn = nullptr;
  engine::Text* ResetPassword = nullptr;
  engine::Text* debugLog = nullptr;
  // Disabled while a log-in is in flight, so a second tap cannot race the first answer.
  engine::Button* logInButton = nullptr;
  engine::Template p_UI_SignIn;
  engine::Template p_UI_ResetPasssword;
  engine::Template p_UIG_ModeSlect;
  CloudUserData requestData;

  void Awake() override;
  void Update() override;
  void OnLogIn();
  void onCloudCallBcak(const std::string& data);
  void ToModeSlect();
  void OnSignIn();
  void OnResetPassword();
};
