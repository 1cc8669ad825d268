#pragma once
// The update screen: applies the stored language, fetches the update manifest and offers the upgrade only when
// the manifest names a strictly higher version with an https address; otherwise on to log-in or registration.
// An offered upgrade shows its address; "later" (or Escape) goes on without it, and an address the desktop
// cannot open says so on the screen.
#include <optional>
#include <string>

#include "app/flow/CloudVersion.h"
#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

class UI_Update : public engine::Component {
 public:
  engine::Text* ClickToUpgrade = nullptr;
  engine::Button* upgradeButton = nullptr;
  engine::Button* laterButton = nullptr;
  // The download address of an offered upgrade, and what became of opening it.
  engine::Text* addressText = nullptr;
  engine::Text* statusText = nullptr;
  engine::Template p_UI_Login;
  engine::Template p_UI_Signin;
  std::optional<CloudVersion> backData;

  void Awake() override;
  void onCallBack(const std::string& data);
  void OnUpdate();
  // Goes on with the start-up flow without upgrading.
  void OnLater();
  // Why this manifest does not offer an upgrade ("" when it does).
  static std::string NoUpgradeBecause(const std::optional<CloudVersion>& manifest);
};
