#pragma once
// Addresses of the cloud functions and of the update manifest: the endpoint origin from the settings
// ("cloudOrigin" for the functions, "staticOrigin" for the manifest) followed by the fixed path, and the app's
// own version. Read when asked, so a changed setting applies to the next request.
#include <string>

#include "wire/CloudRecords.h"

class Settings;
namespace engine {
class Scene;
}

class CloudFunUrl {
 public:
  // Both endpoints default to the local reference backend.
  static constexpr const char* kDefaultOrigin = "http://127.0.0.1:8787";
  static constexpr const char* gameVersion = "2";

  // Without settings the defaults apply; a trailing "/" of an origin is dropped.
  static std::string CloudOrigin(const Settings* settings);
  static std::string StaticOrigin(const Settings* settings);
  // The Settings service of the scene, or nullptr.
  static const Settings* SettingsOf(engine::Scene& scene);

  static std::string gameLogIn(const Settings* s) { return CloudOrigin(s) + CloudFunPath::gameLogIn; }
  static std::string gameSignIn(const Settings* s) { return CloudOrigin(s) + CloudFunPath::gameSignIn; }
  static std::string gameSignOut(const Settings* s) { return CloudOrigin(s) + CloudFunPath::gameSignOut; }
  static std::string gameSendRetrievalCode(const Settings* s) {
    return CloudOrigin(s) + CloudFunPath::gameSendRetrievalCode;
  }
  static std::string gameRetrievalPassward(const Settings* s) {
    return CloudOrigin(s) + CloudFunPath::gameRetrievalPassward;
  }
  static std::string gameAddSportData(const Settings* s) { return CloudOrigin(s) + CloudFunPath::gameAddSportData; }
  static std::string gameGetSportData(const Settings* s) { return CloudOrigin(s) + CloudFunPath::gameGetSportData; }
  static std::string gameUpdate(const Settings* s) { return StaticOrigin(s) + CloudFunPath::gameUpdate; }

  // The same, from a component's scene: CloudFunUrl::gameAddSportData(scene()).
  static std::string gameLogIn(engine::Scene& scene) { return gameLogIn(SettingsOf(scene)); }
  static std::string gameSignIn(engine::Scene& scene) { return gameSignIn(SettingsOf(scene)); }
  static std::string gameSignOut(engine::Scene& scene) { return gameSignOut(SettingsOf(scene)); }
  static std::string gameSendRetrievalCode(engine::Scene& scene) { return gameSendRetrievalCode(SettingsOf(scene)); }
  static std::string gameRetrievalPassward(engine::Scene& scene) { return gameRetrievalPassward(SettingsOf(scene)); }
  static std::string gameAddSportData(engine::Scene& scene) { return gameAddSportData(SettingsOf(scene)); }
  static std::string gameGetSportData(engine::Scene& scene) { return gameGetSportData(SettingsOf(scene)); }
  static std::string gameUpdate(engine::Scene& scene) { return gameUpdate(SettingsOf(scene)); }
};
