#pragma once
// Registers the account screens: "UI_LogIn", "UI_SignIn", "UI_SignOutPop", "UI_ResetPasssword".
#include "engine/TemplateRegistry.h"

namespace account {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
