/*
 * Formats the tallies and passes the line to the shell. The class name is joined outside the fixed
 * buffer, so a long one cannot cut off the numbers.
 */
#include "app/framework/score/PlayReport.h"

#include <cstdio>

#include "app/framework/score/PW_Score.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

namespace score {
std::string PanelReportLine(std::string_view panelClass) {
  char buf[128];
  std::snprintf(buf, sizeof buf, " SportCount=%d SportTime=%.1f GameScore=%d", PW_Score::SportCount,
                static_cast<double>(PW_Score::SportTime), PW_Score::GameScore);
  return std::string(panelClass) + buf;
}

void ReportPanelOpened(engine::Scene& scene, std::string_view panelClass) {
  scene.shell().Report(PanelReportLine(panelClass));
}
}  // namespace score
