#pragma once
// The records screen as a template: "UI_Score".
#include "engine/TemplateRegistry.h"

namespace engine {
class GameObject;
}

namespace records {

// Builds the records screen on root: the control panel "ScorePanel" beside the chart "ScoreLadder", laid out
// by groups so it fits 16:9 and 4:3 windows.
void BuildScoreScreen(engine::GameObject& root);
void RegisterTemplates(engine::TemplateRegistry& registry);

}  // namespace records
