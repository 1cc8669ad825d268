#pragma once
// Registers the cadence screens: "CD_RunMain" and "CD_RideMain" (the live run and ride, connecting the simulated
// device first when it is the link), "CD_ParamSet" (parameter panel), "CD_SaveScore" (stored-score panel) and,
// unless the app registers its own, "UIG_Cadence" (the cadence menu, which carries the stored-score reader).
#include "engine/TemplateRegistry.h"

namespace cadence {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
