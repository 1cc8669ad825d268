#pragma once
// The update screen: applies the stored language, fetches the update manifest and offers the upgrade only when
// the manifest names a strictly higher version with an https address; otherwise on to log-in or registration.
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
  engine::Template p_UI_Login;
  engine::Template p_UI_Signin;
  std::optional<CloudVersion> backData;

  void Awake() override;
  void onCallBack(const std::string& data);
  void OnUpdate();
  // Why this manifest does not offer an upgrade ("" when it does).
  static std::string NoUpgradeBecause(const std::optional<CloudVersion>& manifest);
};
