// The records screen as painted with a week, a month and a year of data, in both languages, at 16:9 and 4:3: bars stand
// where the chart puts them, today's in the highlight colour, and the panel's texts have ink.
#include <gtest/gtest.h>

#include "app/history/MemoryPlayHistory.h"
#include "app/records/ScorePanelSupport.h"
#include "engine/ui/RectTransform.h"
#include "render/PixelProbe.h"
#include "render/SceneRenderer.h"

using probe::Box;
using probe::Rgb;
using recordstest::PanelScene;

namespace {

Box Pixels(const engine::Scene& scene, const engine::Rect& r) {
  const double s = scene.ScreenHeight() / 720.0;
  const int H = scene.ScreenHeight();
  return {int(std::lround(r.x * s)), int(std::lround(H - (r.y + r.height) * s)), int(std::lround((r.x + r.width) * s)),
          int(std::lround(H - r.y * s))};
}


TEST(ScoreScreenPaint, AWeekAMonthAndAYearInBothLanguagesAtBothAspectRatios) {
  for (bool english : {true, false}) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
      for (const char* range : {"week", "month", "year"}) {
        SCOPED_TRACE(std::string(english ? "en " : "zh ") + range + " " + std::to_string(w));
        PanelScene s;
        if (!english) UI_Language::SelectChinese();
        s.scene->SetScreenSize(w, h);
        s.Open();
        if (std::string(range) != "week") {
          s.Click(std::string("ScorePanel/TimeRange/") + range);
          s.Reply(PanelScene::Records({}));  // the week's reply, dropped as late
        }
        s.Reply(PanelScene::Records({{"2024-03-04 10:00:00.000", 1500},
                                     {"2024-03-05 18:00:00.000", 2700},
                                     {"2024-03-06 07:30:00.000", 1800},
                                     {"2024-01-12 07:30:00.000", 5400},
                                     {"2024-02-02 07:30:00.000", 3000}}));
        ASSERT_EQ(s.ladder->Values().size(), size_t(ScoreDataGroup::BucketCount(range)));
        render::SceneRenderer renderer;
        s.scene->Tick(0.016);
        const probe::Frame f(renderer.RenderImage(*s.scene));
        f.Keep(std::string("records_") + (english ? "en_" : "zh_") + range + "_" + std::to_string(w) + "x" +
               std::to_string(h));
        const auto& chart = *s.ladder->chart;
        const int today = chart.highlighted;
        ASSERT_GE(today, 0);
        for (int i = 0; i < static_cast<int>(chart.values.size()); ++i) {
          if (chart.values[i] <= 0) continue;
          const Box bar = Pixels(*s.scene, chart.BarRect(i));
          ASSERT_GT(bar.y1 - bar.y0, 8) << i;
          const Rgb want = probe::ToRgb(i == today ? chart.highlightColor : chart.seriesColor);
          EXPECT_LE(f.At(int(bar.CenterX()), int(bar.CenterY())).DistanceTo(want), 8) << "bar " << i;
        }
        // The totals, the period title and the status line are written, not blank.
        for (const char* path : {"ScorePanel/DataSum/sportTime", "ScorePanel/DataMean/sportTime",
                                 "ScorePanel/TimeSlect/TimeRange/Text", "ScorePanel/TimeRange/week/Text"}) {
          auto* rt = s.root->Find(path)->GetComponent<engine::RectTransform>();
          const Box b = Pixels(*s.scene, rt->GetRect());
          EXPECT_GT(f.Coverage(b, Rgb{255, 255, 255}, 60), 0.01) << path;
        }
        // Nothing of the panel spills past the window's right edge at 4:3.
        const auto chartRect = s.root->Find("ScoreLadder")->GetComponent<engine::RectTransform>()->GetRect();
        EXPECT_LE(Pixels(*s.scene, chartRect).x1, w);
      }
    }
  }
}

TEST(ScoreScreenPaint, TheExportPanelLiesOverTheScreenWithItsPlaysAndFormatsWritten) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "en" : "zh");
    PanelScene s;
    if (!english) UI_Language::SelectChinese();
    history::MemoryPlayHistory local;
    s.scene->services().Set<history::PlayHistory>(&local);
    for (int i = 0; i < 2; ++i) {
      history::Play p;
      p.clientId = "p" + std::to_string(i);
      p.sportType = "Stepper", p.gameType = "PlaneWar", p.sportTime = 600;
      p.startMs = recordstest::Utc("2024-03-0" + std::to_string(4 + i) + " 10:00:00.000");
      local.Add(p);
    }
    s.Open();
    s.Click("ScorePanel/Header/Export");
    render::SceneRenderer renderer;
    s.scene->Tick(0.016);
    const probe::Frame f(renderer.RenderImage(*s.scene));
    f.Keep(std::string("records_export_") + (english ? "en" : "zh"));
    for (const char* path : {"RecordsExport/Card/Title", "RecordsExport/Card/Formats/FIT/Text", "RecordsExport/Card/All/Text",
                             "RecordsExport/Card/Play0/Text", "RecordsExport/Card/Play1/Text"}) {
      auto* rt = s.root->Find(path)->GetComponent<engine::RectTransform>();
      const Box b = Pixels(*s.scene, rt->GetRect());
      EXPECT_GT(b.x1 - b.x0, 20) << path;
      EXPECT_GT(f.Coverage(b, Rgb{255, 255, 255}, 60), 0.01) << path << " has no ink";
    }
    EXPECT_FALSE(s.root->Find("RecordsExport/Card/Play2")->ActiveSelf()) << "rows beyond the plays are hidden";
  }
}

}  // namespace
