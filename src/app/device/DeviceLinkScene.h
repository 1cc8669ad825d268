#pragma once
// The "devicelink" scene: connects slot 1 through the configured link (scan, connect, subscribe, mode) and, at
// "OnRunEnd", reports one line with the link, the words seen, the mode, the frames and the readings decoded.
#include "engine/TemplateRegistry.h"

namespace device {
void RegisterTemplates(engine::TemplateRegistry& registry);
}  // namespace device
