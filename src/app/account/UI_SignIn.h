#pragma once
// The registration screen, which also deletes an account (after a confirmation pop-up). Registration takes an
// optional e-mail address, bound to the account so that reset codes go only there.
#include <string>

#include "wire/CloudRecords.h"
#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

class UI_SignIn : public engine::Component {
 public:
  engine::InputField* userNameInput = nullptr;
  engine::InputField* passwordInput = nullptr;
  engine::InputField* emailInput = nullptr;
  engine::Text* UserName = nullptr;
  engine::Text* Password = nullptr;
  engine::Text* Email = nullptr;
  engine::Text* InputUserName = nullptr;
  engine::Text* InputPassword = nullptr;
  engine::Text* LogIn = nullptr;
  engine::Text* SignIn = nullptr;
  engine::Text* SignOut = nullptr;
  engine::Text* debugLog = nullptr;
  // Each is disabled while its own request is in flight.
  engine::Button* signInButton = nullptr;
  engine::Button* signOutButton = nullptr;
  engine::Template p_UI_LogIn;
  engine::Template p_UI_Pop;
  engine::Template p_UI_SportSlect;
  CloudUserDataSignIn requestData;

  void Awake() override;
  void Update() override;
  void OnSignIn();
  void onCloudCallBcak(const std::string& data);
  void ToSportSlect();
  void OnLogIn();
  void OnSignOut();
  void _SignOut();
  void onCloudCallBcakSignOut(const std::string& data);
};
