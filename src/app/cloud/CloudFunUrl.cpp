/*
 * Reads the two endpoint origins from the settings and falls back to the default origin when one
 * is missing or empty.
 */
#include "app/cloud/CloudFunUrl.h"

#include "app/framework/Settings.h"
#include "engine/Scene.h"

namespace {

std::string Origin(const Settings* settings, const char* key) {
  std::string origin = settings ? settings->Get(key) : std::string();
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin.empty() ? CloudFunUrl::kDefaultOrigin : origin;
}

}  // namespace

std::string CloudFunUrl::CloudOrigin(const Settings* settings) { return Origin(settings, "cloudOrigin"); }
std::string CloudFunUrl::StaticOrigin(const Settings* settings) { return Origin(settings, "staticOrigin"); }
const Settings* CloudFunUrl::SettingsOf(engine::Scene& scene) { return scene.services().Get<Settings>(); }
