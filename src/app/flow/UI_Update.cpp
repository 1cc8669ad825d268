#include "app/flow/UI_Update.h"

#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "app/language/UI_LanguageSlect.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "platform/http/HttpUrl.h"

namespace {
bool IsHttps(const std::string& address) {
  const auto url = platform::HttpUrl::Parse(address);
  return url && url->scheme == "https" && !url->host.empty();
}
}  // namespace

void UI_Update::Awake() {
  if (upgradeButton) upgradeButton->gameObject().SetActive(false);
  if (laterButton) laterButton->gameObject().SetActive(false);
  if (addressText) addressText->text.clear();
  if (statusText) statusText->text.clear();
  StartRoutine(CloudFunRequest::DownloadJson(CloudFunUrl::gameUpdate(scene()),
                                             [this](const std::string& data) { onCallBack(data); }));
  // The download only starts here; its answer comes at a later frame, after the language is in force.
  UI_Language::SelectLanguage(scene().prefs().GetString(UI_LanguageSlect::kPrefKey) == "English" ? 1 : 0);
  if (ClickToUpgrade) ClickToUpgrade->text = UI_Language::CheckingForUpdate;
}

// Gives "upgrade" when one is offered, an empty text when the manifest's version is not higher,
// and otherwise a reason for the log. The tests build on each other: the version must be present
// and comparable before its order means anything.
std::string UI_Update::NoUpgradeBecause(const std::optional<CloudVersion>& manifest) {
  if (!manifest) return "the manifest is not a JSON object";
  if (manifest->version.empty()) return "the manifest names no version";
  const auto order = CloudVersion::Compare(manifest->version, CloudFunUrl::gameVersion);
  if (!order) return "the manifest version '" + manifest->version + "' is not a version number";
  if (*order <= 0) return "";  // up to date: not worth a log line
  if (!IsHttps(manifest->gamePath_Android))
    return "the manifest's upgrade address is not https: '" + manifest->gamePath_Android + "'";
  return "upgrade";
}

void UI_Update::onCallBack(const std::string& data) {
  if (!CloudFunRequest::IsFailure(data)) {
    backData = CloudVersion::Parse(data);
    const std::string why = NoUpgradeBecause(backData);
    if (why == "upgrade") {
      log().Info("update: version " + backData->version + " is available");
      if (ClickToUpgrade) ClickToUpgrade->text = UI_Language::ClickToUpgrade;
      if (upgradeButton) {
        upgradeButton->gameObject().SetActive(true);
        if (auto* caption = upgradeButton->gameObject().Find("Text"))
          if (auto* t = caption->GetComponent<engine::Text>()) t->text = "⬇ " + backData->version;
      }
      if (laterButton) {
        laterButton->gameObject().SetActive(true);
        if (auto* caption = laterButton->gameObject().Find("Text"))
          if (auto* t = caption->GetComponent<engine::Text>()) t->text = UI_Language::UpdateLater;
      }
      if (addressText) addressText->text = backData->gamePath_Android;
      return;
    }
    if (!why.empty()) log().Warning("update check: " + why + "; going on as without a manifest");
  }
  OnLater();
}

void UI_Update::OnLater() {
  if (gameObject().IsDestroying()) return;
  const bool known = !scene().prefs().GetString("userName").empty();
  Prefab_Manage::SwitchObject(&gameObject(), known ? p_UI_Login : p_UI_Signin);
}

void UI_Update::OnUpdate() {
  if (!backData || NoUpgradeBecause(backData) != "upgrade") return;
  if (statusText) statusText->text = UI_Language::UpdateOpening;
  // The desktop may answer after this screen has gone on.
  std::weak_ptr<char> alive = Life().Watch();
  scene().shell().OpenUrl(backData->gamePath_Android, [this, alive](const std::string& error) {
    if (alive.expired() || !statusText) return;
    statusText->text = error.empty() ? UI_Language::UpdateOpened : UI_Language::UpdateOpenFailed + error;
    statusText->color = error.empty() ? uib::Theme::Default().success : uib::Theme::Default().error;
  });
}
