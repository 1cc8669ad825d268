#include "app/records/RecordsTemplates.h"

#include "app/framework/score/UploadKeptNotice.h"

#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "app/records/RecordsExport.h"
#include "app/records/RecordsText.h"
#include "app/records/ScoreGetCloudData.h"
#include "app/records/ScoreLadder.h"
#include "app/records/ScorePanel.h"
#include "app/records/UI_Score.h"
#include "engine/GameObject.h"
#include "engine/ui/Charts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ProgressBar.h"

using engine::Color;
using engine::GameObject;

namespace records {
namespace {

const Color& kInk = uib::Theme::Default().ink;
const Color& kMuted = uib::Theme::Default().muted;

constexpr float kControlHeight = 52;

engine::Text& Caption(GameObject& parent, const std::string& name, const std::string& text, float height,
                      float fontSize, Color color = kInk, engine::Text::Align align = engine::Text::Align::MiddleLeft) {
  return uib::Label(parent, name, text, {.height = height}, fontSize, color, align);
}

// A white button whose caption child "Text" the panel may rename; marked by tinting its image. Without a width it
// takes a share of its row.
engine::Button& PanelButton(GameObject& parent, const std::string& name, const std::string& caption, float prefW,
                            std::function<void()> onClick) {
  const uib::Fit fit{.width = prefW, .height = kControlHeight, .flexWidth = prefW < 0 ? 1.f : -1.f};
  engine::Button& b = uib::Button(parent, name, caption, fit, 22, Color{1, 1, 1, 1}, kInk);
  b.onClick.AddListener(std::move(onClick));
  return b;
}

GameObject& ControlRow(GameObject& panel, const std::string& name, bool evenWidths) {
  return uib::Row(panel, name, {.height = kControlHeight}, 8, evenWidths);
}

engine::Text& ValueLine(GameObject& group, const char* name) {
  auto& t = Caption(group, name, "", 32, 22, kInk);
  t.wrap = false;
  return t;
}

}  // namespace

void BuildScoreScreen(GameObject& root) {
  uib::Canvas(root).sortingOrder = 30;
  root.AddComponent<engine::Image>().color = uib::Theme::Default().background;
  root.AddComponent<UI_Score>();
  auto& columns = root.AddComponent<engine::HorizontalLayoutGroup>();
  columns.spacing = 20;
  columns.childForceExpandHeight = true;
  columns.padding = engine::Padding::All(20);

  GameObject& panelObj = uib::Card(root, "ScorePanel", {.width = 390, .flexWidth = 0}, 18, 10);
  auto& getData = panelObj.AddComponent<ScoreGetCloudData>();
  auto& panel = panelObj.AddComponent<ScorePanel>();
  panel.getCloutData = &getData;
  ScorePanel* p = &panel;

  GameObject& header = ControlRow(panelObj, "Header", false);
  auto& title = Caption(header, "Title", UI_Language::RecordsTitle, -1, 30, kInk);
  title.bold = true;
  title.gameObject().GetComponent<engine::LayoutElement>()->flexibleWidth = 1;
  PanelButton(header, "Export", UI_Language::RecordsExport, 100, [p] { p->OnExport(); });
  auto& exit = PanelButton(header, "Exit", UI_Language::Exit, 100, [p] { p->OnExit(); });
  exit.cancel = true;
  exit.gameObject().GetComponent<engine::Image>()->color = Color::Rgb(226, 230, 238);
  panel.deviceText = &Caption(panelObj, "Device", "", 30, 20, kMuted);

  // A choice in a row of them: a button named by its word, whose caption the panel writes.
  using Pick = void (ScorePanel::*)(const std::string&);
  auto choice = [&](GameObject& row, const char* word, Pick pick, engine::Text*& caption) {
    auto& b = PanelButton(row, word, "", -1, [p, pick, w = std::string(word)] { (p->*pick)(w); });
    caption = b.gameObject().Find("Text")->GetComponent<engine::Text>();
  };
  GameObject& ranges = ControlRow(panelObj, "TimeRange", true);
  choice(ranges, "week", &ScorePanel::OnSetTimeRange, panel.week);
  choice(ranges, "month", &ScorePanel::OnSetTimeRange, panel.month);
  choice(ranges, "year", &ScorePanel::OnSetTimeRange, panel.year);

  GameObject& slect = ControlRow(panelObj, "TimeSlect", false);
  PanelButton(slect, "Previous", "‹", kControlHeight, [p] { p->OnTimeSlect("previous"); });
  GameObject& periodBox = uib::Box(slect, "TimeRange", {.height = kControlHeight, .flexWidth = 1});
  auto& period = Caption(periodBox, "Text", "", -1, 22, kInk, engine::Text::Align::MiddleCenter);
  period.gameObject().GetComponent<engine::RectTransform>()->Stretch();
  period.bold = true;
  period.wrap = false;
  PanelButton(slect, "Next", "›", kControlHeight, [p] { p->OnTimeSlect("next"); });

  GameObject& types = ControlRow(panelObj, "DataType", true);
  choice(types, "sportTime", &ScorePanel::OnSetDataType, panel.Time);
  choice(types, "sportData", &ScorePanel::OnSetDataType, panel.Sport);
  choice(types, "gameData", &ScorePanel::OnSetDataType, panel.Score);

  auto group = [&](const char* name, const std::string& caption) {
    Caption(panelObj, std::string(name) + "Caption", caption, 28, 19, kMuted).bold = true;
    GameObject& g = uib::Column(panelObj, name, {.height = 3 * 32 + 4}, 0, 2);
    ValueLine(g, "sportTime");
    ValueLine(g, "sportData");
    ValueLine(g, "gameData");
  };
  group("DataSum", UI_Language::RecordsTotal);
  group("DataMean", UI_Language::RecordsMeanPerDay);

  auto& status = Caption(panelObj, "Status", "", 60, 19, uib::Theme::Default().warning);
  status.alignment = engine::Text::Align::UpperLeft;
  status.gameObject().GetComponent<engine::LayoutElement>()->flexibleHeight = 1;
  panel.statusText = &status;

  // The chart, right of the panel.
  GameObject& ladderObj = uib::Card(root, "ScoreLadder", {.width = 100, .flexWidth = 1}, 18, 6);
  auto& ladder = ladderObj.AddComponent<ScoreLadder>();
  ladder.ChartTitle = &Caption(ladderObj, "ChartTitle", "", 40, 24, kInk);
  ladder.ChartTitle->bold = true;
  GameObject& bars = uib::Box(ladderObj, "Ladder_n", {.flexHeight = 1});
  ladder.chart = &bars.AddComponent<engine::BarChart>();
  ladder.chart->fontSize = 17;
  ladder.chart->axisWidth = 52;
  ladder.chart->labelHeight = 34;
  ladder.chart->topMargin = 34;
  // The chart fills the card down to its bottom: upload notices go to the free strip right of the chart title.
  GameObject& noticePlace = ladderObj.AddChild(UploadKeptNotice::kTopPlaceName);
  noticePlace.AddComponent<engine::LayoutElement>().ignoreLayout = true;
  GameObject& notice = ladderObj.AddChild("Notice");
  notice.AddComponent<engine::RectTransform>().Stretch();
  notice.AddComponent<engine::LayoutElement>().ignoreLayout = true;
  ladder.Notice = &notice.AddComponent<engine::Text>();
  ladder.Notice->fontSize = 26;
  ladder.Notice->color = kMuted;
  auto axis = [&](const char* name, int n) {
    GameObject& a = ladderObj.AddChild(name);
    a.AddComponent<engine::LayoutElement>().ignoreLayout = true;
    a.AddComponent<::AxisCaptions>().captions = records::AxisCaptions(n);
    a.SetActive(false);
    return &a;
  };
  ladder.X_Axis_7 = axis("X_Axis_7", 7);
  ladder.X_Axis_12 = axis("X_Axis_12", 12);
  ladder.X_Axis_31 = axis("X_Axis_31", 31);
  panel.ladder = &ladder;

}

void BuildExportPanel(GameObject& root) {
  // Over the whole screen, outside its row of cards.
  root.AddComponent<engine::RectTransform>().Stretch();
  root.AddComponent<engine::LayoutElement>().ignoreLayout = true;
  root.AddComponent<engine::Image>().color = Color{0, 0, 0, 0.35f};
  auto& e = root.AddComponent<RecordsExport>();
  RecordsExport* x = &e;
  GameObject& card = uib::Card(root, "Card", uib::kCenter, {0, 0}, {560, 640}, 18, 10);
  Caption(card, "Title", UI_Language::RecordsExportTitle, 44, 26, kInk).bold = true;
  GameObject& formats = ControlRow(card, "Formats", true);
  const std::pair<const char*, history::ExportFormat> kinds[] = {
      {"FIT", history::ExportFormat::Fit}, {"TCX", history::ExportFormat::Tcx}, {"CSV", history::ExportFormat::Csv}};
  for (const auto& [word, f] : kinds)
    e.formatButtons.push_back(&PanelButton(formats, word, word, -1, [x, f = f] { x->SetFormat(f); }).gameObject());
  auto& all = PanelButton(card, "All", "", -1, [x] { x->OnExportAll(); });
  e.allCaption = all.gameObject().Find("Text")->GetComponent<engine::Text>();
  for (size_t i = 0; i < RecordsExport::kListed; ++i)
    e.playButtons.push_back(
        &PanelButton(card, "Play" + std::to_string(i), "", -1, [x, i] { x->OnExportPlay(i); }).gameObject());
  GameObject& bar = uib::Box(card, "Progress", {.height = 28});
  e.progress = &bar.AddComponent<engine::ProgressBar>();
  e.statusText = &Caption(card, "Status", "", 56, 19, kMuted);
  e.statusText->alignment = engine::Text::Align::UpperLeft;
  auto& close = PanelButton(card, "Close", UI_Language::Close, -1, [x] { x->OnClose(); });
  close.cancel = true;
}

void RegisterTemplates(engine::TemplateRegistry& registry) {
  registry.Register("UI_Score", BuildScoreScreen);
  registry.Register("RecordsExport", BuildExportPanel);
}

}  // namespace records
