#pragma once
// The video feed screens "TikTok" and "DouYin".
#include <string>

namespace engine {
class TemplateRegistry;
}
class Settings;

namespace video {
void RegisterTemplates(engine::TemplateRegistry& registry);
// The address a feed screen loads by the settings: "local" for the development feed (the default with the
// simulated device), else https:// with the service's host and path settings.
std::string FeedUrl(const Settings* settings, const std::string& service);
}  // namespace video
