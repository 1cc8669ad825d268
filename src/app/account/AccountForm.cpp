#include "app/account/AccountForm.h"

#include <nlohmann/json.hpp>

#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Utf8.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "platform/secret/SecretStore.h"

using namespace engine;

namespace account {

namespace {
constexpr float kRowHeight = 64;
constexpr const char* kPasswordKey = "password";
constexpr const char* kDeviceTokenKey = "deviceToken";
constexpr size_t kMaxDeviceTokenBytes = 256;

}  // namespace

bool LongEnough(const std::string& text, size_t chars) { return Utf8Length(text) >= chars; }

std::string NameAndPasswordRefusal(const std::string& userName, const std::string& password) {
  if (!LongEnough(userName, kMinLength)) return UI_Language::The_length_of_the_username_is_not_enough;
  if (!LongEnough(password, kMinLength)) return UI_Language::The_length_of_the_password_is_not_enough;
  return {};
}

std::string StoredPassword(Scene& scene) {
  auto* store = scene.services().Get<platform::SecretStore>();
  if (!store) return {};
  std::string why;
  auto pw = store->Lookup(kPasswordKey, &why);
  if (!pw && !why.empty()) scene.log().Warning("stored password not read: " + why);
  return pw.value_or("");
}

std::string RememberPassword(Scene& scene, const std::string& password) {
  auto* store = scene.services().Get<platform::SecretStore>();
  std::string why = "no credential store in this run";
  if (store && store->Store(kPasswordKey, password, &why)) return {};
  scene.log().Warning("password not remembered: " + why);
  return UI_Language::Password_not_remembered;
}

std::string RememberAccount(Scene& scene, const std::string& id, const std::string& userName,
                            const std::string& password) {
  scene.prefs().SetStrings({{"_id", id}, {"userName", userName}});
  return RememberPassword(scene, password);
}

void ForgetAccount(Scene& scene) {
  for (const char* key : {"_id", "userName", "email"}) scene.prefs().DeleteKey(key);
  scene.prefs().Save();
  if (auto* store = scene.services().Get<platform::SecretStore>()) {
    std::string why;
    if (!store->Clear(kPasswordKey, &why)) scene.log().Warning("stored password not cleared: " + why);
  }
  ForgetDeviceToken(scene);
}

void LogOut(Scene& scene) {
  scene.prefs().DeleteKey("_id");
  scene.prefs().Save();
  if (auto* store = scene.services().Get<platform::SecretStore>()) {
    std::string why;
    if (!store->Clear(kPasswordKey, &why)) scene.log().Warning("stored password not cleared: " + why);
  }
  ForgetDeviceToken(scene);
  scene.log().Info("logged out; the user name stays for the next log-in");
}

std::string StoredDeviceToken(Scene& scene) {
  auto* store = scene.services().Get<platform::SecretStore>();
  if (!store) return {};
  std::string why;
  auto token = store->Lookup(kDeviceTokenKey, &why);
  if (!token && !why.empty()) scene.log().Warning("stored device token not read: " + why);
  return token.value_or("");
}

void RememberDeviceToken(Scene& scene, const std::string& token) {
  if (token.empty()) return;
  auto* store = scene.services().Get<platform::SecretStore>();
  std::string why = "no credential store in this run";
  if (!store || !store->Store(kDeviceTokenKey, token, &why)) scene.log().Warning("device token not remembered: " + why);
}

void ForgetDeviceToken(Scene& scene) {
  auto* store = scene.services().Get<platform::SecretStore>();
  if (!store) return;
  std::string why;
  if (!store->Clear(kDeviceTokenKey, &why)) scene.log().Warning("stored device token not cleared: " + why);
}

std::string DeviceTokenOf(const std::string& replyText) {
  const auto j = nlohmann::json::parse(replyText, nullptr, false);
  if (!j.is_object()) return {};
  const auto it = j.find(kDeviceTokenKey);
  if (it == j.end() || !it->is_string()) return {};
  std::string token = it->get<std::string>();
  // Only a plain word is worth keeping and sending back.
  if (token.size() > kMaxDeviceTokenBytes) return {};
  for (const char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return {};
  return token;
}

Template TemplateOrNamed(Scene& scene, const std::string& name) {
  if (scene.templates().Has(name)) return scene.templates().Get(name);
  return Template(name, Template::Builder{});
}

std::string BuiltInAccount(Scene& scene) {
  const auto* settings = scene.services().Get<Settings>();
  return settings ? settings->Get("builtInAccount", kDefaultBuiltInAccount) : kDefaultBuiltInAccount;
}

bool IsBuiltInAccount(Scene& scene, const std::string& userName) {
  const std::string builtIn = BuiltInAccount(scene);
  return !builtIn.empty() && userName == builtIn;
}

GameObject& MakeScreen(GameObject& root, Color background, bool secret) {
  uib::Canvas(root);
  if (secret) root.AddComponent<SecretScreen>();
  uib::Panel(root, "Background", background);
  return root;
}

GameObject& Column(GameObject& screen, float width) {
  // Canvas height is always 720; a 4:3 window is 960 wide, so 760 still leaves a margin.
  GameObject& col = uib::Box(screen, "Form", uib::kCenter, {0, 0}, {width, 680});
  auto& v = col.AddComponent<VerticalLayoutGroup>();
  v.spacing = 14;
  v.padding = Padding::All(10);
  v.childAlignment = ChildAlignment::MiddleCenter;
  v.childControlWidth = true;
  v.childControlHeight = true;
  return col;
}

Text& Title(GameObject& column, const std::string& name) {
  Text& t = uib::Label(column, name, "", {0, 0}, {0, 0}, {100, 70}, 40);
  t.bold = true;
  uib::Prefer(t.gameObject(), 70);
  return t;
}

InputField& FieldRow(GameObject& column, const std::string& labelName, Text*& label, const std::string& inputName,
                     InputField::ContentType type) {
  GameObject& row = uib::Box(column, labelName + "Row", {0, 0}, {0, 0}, {100, kRowHeight});
  uib::Prefer(row, kRowHeight);
  auto& h = row.AddComponent<HorizontalLayoutGroup>();
  h.spacing = 16;
  h.childControlWidth = true;
  h.childControlHeight = true;
  label = &uib::Label(row, labelName, "", {0, 0}, {0, 0}, {200, kRowHeight}, 26);
  label->alignment = Text::Align::MiddleRight;
  auto& le = uib::Prefer(label->gameObject(), kRowHeight, 0);
  le.preferredWidth = le.minWidth = 210;
  InputField& in = uib::Input(row, inputName, "", {0, 0}, {0, 0}, {300, kRowHeight}, type);
  uib::Prefer(in.gameObject(), kRowHeight, 1);
  return in;
}

GameObject& ButtonRow(GameObject& column, const std::string& name) {
  GameObject& row = uib::Box(column, name, {0, 0}, {0, 0}, {100, kRowHeight});
  uib::Prefer(row, kRowHeight);
  auto& h = row.AddComponent<HorizontalLayoutGroup>();
  h.spacing = 16;
  h.childControlWidth = true;
  h.childControlHeight = true;
  h.childForceExpandWidth = true;
  return row;
}

Button& RowButton(GameObject& row, const std::string& name, Color color) {
  Button& b = uib::Button(row, name, "", {0, 0}, {0, 0}, {200, kRowHeight}, color);
  uib::Prefer(b.gameObject(), kRowHeight, 1);
  CaptionOf(b).fontSize = 26;
  return b;
}

Text& CaptionOf(Button& button) { return *button.gameObject().Find("Text")->GetComponent<Text>(); }

Text& StatusLine(GameObject& column) {
  Text& t = uib::Label(column, "debugLog", "", {0, 0}, {0, 0}, {100, 90}, 24, uib::Theme::Default().error);
  uib::Prefer(t.gameObject(), 90);
  return t;
}

}  // namespace account
