#include "app/flow/UI_Settings.h"

#include <algorithm>

#include "app/account/AccountForm.h"
#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"
#include "app/flow/SettingsFile.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {
const char* const kDevices[] = {"sim", "bluez"};
const char* const kPatterns[] = {"fixed", "person", "player"};

void Set(engine::Text* t, const std::string& s) {
  if (t) t->text = s;
}
template <size_t N>
int IndexOf(const char* const (&words)[N], const std::string& w) {
  for (size_t i = 1; i < N; ++i)
    if (w == words[i]) return static_cast<int>(i);
  return 0;
}

struct Choices {
  std::string device, kind, pattern, origin;
  bool sound = true;
};

Choices Current(const Settings* s) {
  Choices c;
  c.device = s ? s->Get("device", "sim") : "sim";
  c.pattern = s ? s->Get("simPattern", "fixed") : "fixed";
  c.kind = s ? s->Get("simMode", "stepper") : "stepper";
  c.origin = CloudFunUrl::CloudOrigin(s);
  c.sound = s ? s->GetBool("sound", true) : true;
  return c;
}
}  // namespace

// The empty text is refused first, with its own reason. The slash added at the end turns the bare
// origin into an address that the cloud calls' rule can judge.
std::string UI_Settings::OriginRefusal(const std::string& origin) {
  if (origin.empty()) return "'' names no host";
  if (std::string why = Settings::Refusal("cloudOrigin", origin); !why.empty()) return why;
  // The address setting may never carry the insecure exception: that stays a deliberate edit of the file.
  return CloudFunRequest::TransportRefusal(origin + "/", false);
}

void UI_Settings::Awake() {
  const Choices c = Current(scene().services().Get<Settings>());
  if (deviceDropdown) deviceDropdown->SetValueWithoutNotify(IndexOf(kDevices, c.device));
  if (patternDropdown) patternDropdown->SetValueWithoutNotify(IndexOf(kPatterns, c.pattern));
  kindShown_ = 0;
  for (int i = 0; i < static_cast<int>(std::size(kKinds)); ++i)
    if (c.kind == kKinds[i]) kindShown_ = i;
  if (kindDropdown) kindDropdown->SetValueWithoutNotify(kindShown_);
  if (backendInput) backendInput->SetText(c.origin);
  if (soundToggle) soundToggle->isOn = c.sound;
  Update();
}

void UI_Settings::Update() {
  Set(title, UI_Language::SettingsTitle);
  Set(languageLabel, UI_Language::Language);
  Set(deviceLabel, UI_Language::DeviceSetting);
  Set(patternLabel, UI_Language::SimPattern);
  Set(kindLabel, UI_Language::SimKind);
  Set(backendLabel, UI_Language::BackendAddress);
  Set(soundLabel, UI_Language::Sound);
  Set(soundCaption, UI_Language::SoundOn);
  Set(saveCaption, UI_Language::Save);
  Set(backCaption, UI_Language::Back);
  Set(logOutCaption, UI_Language::LogOut);
  Set(resendCaption, UI_Language::SendSetAside);
  if (deviceDropdown) deviceDropdown->options = {UI_Language::DeviceSim, UI_Language::DeviceBluez};
  if (patternDropdown) patternDropdown->options = {UI_Language::PatternFixed, UI_Language::PatternPerson,
                                                       UI_Language::PatternPlayer};
  if (kindDropdown)
    kindDropdown->options = {UI_Language::SimKindStepper, UI_Language::SimKindGrip, UI_Language::SimKindRun,
                             UI_Language::SimKindRide, UI_Language::SimKindJump};
}

void UI_Settings::OnSave() {
  auto* settings = scene().services().Get<Settings>();
  const Choices before = Current(settings);
  Choices now = before;
  if (deviceDropdown) now.device = kDevices[deviceDropdown->Value() == 1 ? 1 : 0];
  if (patternDropdown) now.pattern = kPatterns[std::clamp(patternDropdown->Value(), 0, 2)];
  if (kindDropdown && kindDropdown->Value() != kindShown_ && kindDropdown->Value() >= 0 &&
      kindDropdown->Value() < static_cast<int>(std::size(kKinds)))
    now.kind = kKinds[kindDropdown->Value()];
  if (soundToggle) now.sound = soundToggle->isOn;
  if (backendInput) {
    now.origin = backendInput->text;
    while (!now.origin.empty() && now.origin.back() == '/') now.origin.pop_back();
  }
  if (const std::string why = OriginRefusal(now.origin); !why.empty()) {
    log().Warning("settings: backend address refused: " + why);
    uib::SetStatus(debugLog, UI_Language::AddressRefused, uib::Tone::Error);
    return;
  }
  const std::string file = settings && !settings->Get("settingsFile").empty() ? settings->Get("settingsFile")
                                                                               : Settings::DefaultFile().string();
  const std::map<std::string, std::string> values{{"device", now.device},
                                                  {"simMode", now.kind},
                                                  {"simPattern", now.pattern},
                                                  {"cloudOrigin", now.origin},
                                                  {"sound", now.sound ? "true" : "false"}};
  if (const std::string why = SettingsFile::Update(file, values); !why.empty()) {
    log().Warning("settings not saved: " + why);
    uib::SetStatus(debugLog, UI_Language::SettingsNotSaved + why, uib::Tone::Error);
    return;
  }
  log().Info("settings saved to " + file);
  if (settings) settings->Set("simMode", now.kind);  // read again at the next start; the file has it
  // The address applies to the next request; the device link and the sound are set up once at start.
  if (settings) settings->Set("cloudOrigin", now.origin);
  const bool restart = now.device != before.device || now.kind != before.kind || now.pattern != before.pattern ||
                       now.sound != before.sound;
  uib::SetStatus(debugLog, restart ? UI_Language::SettingsSaved + "\n" + UI_Language::RestartNeeded : UI_Language::SettingsSaved,
                 uib::Tone::Success);
}

void UI_Settings::OnLogOut() {
  account::LogOut(scene());
  Prefab_Manage::SwitchObject(&gameObject(), p_LogIn);
}

void UI_Settings::OnBack() { Prefab_Manage::SwitchObject(&gameObject(), p_Back); }

size_t UI_Settings::OnResendSetAside() {
  const size_t moved = UploadOutboxAgent::Ensure(scene()).ResendSetAside();
  Set(debugLog, moved ? UI_Language::SetAsideMoved + std::to_string(moved) : UI_Language::SetAsideNone);
  return moved;
}
