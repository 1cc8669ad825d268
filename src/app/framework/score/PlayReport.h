#pragma once
// The one line a headless play prints when a game's end panel opens: the panel's class and the tallies of the
// play, so every game's run can be checked the same way.
#include <string>
#include <string_view>

namespace engine {
class Scene;
}

namespace score {
// "PWUI_GameEnd SportCount=12 SportTime=60.0 GameScore=7" from the current PW_Score.
std::string PanelReportLine(std::string_view panelClass);
void ReportPanelOpened(engine::Scene& scene, std::string_view panelClass);
}  // namespace score
