#pragma once
// Registers the mode selector, the device menus, their notices, the Bluetooth page with its scan list and
// device button, and the "road" scene.
#include "engine/TemplateRegistry.h"

namespace menus {
// Names of the screens the menus open, built by other areas; a missing one keeps the menu with a log line.
inline constexpr const char* kRecords = "UI_Score";
inline constexpr const char* kSettings = "UI_Settings";
inline constexpr const char* kCalibration = "PWUI_Adjust";
inline constexpr const char* kRun = "CD_RunMain";
inline constexpr const char* kRide = "CD_RideMain";
void RegisterTemplates(engine::TemplateRegistry& registry);
}  // namespace menus
