#include "app/records/RecordsTemplates.h"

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

GameObject& Node(GameObject& parent, const std::string& name, float prefW = -1, float prefH = -1, float flexW = -1,
                 float flexH = -1) {
  GameObject& o = parent.AddChild(name);
  o.AddComponent<engine::RectTransform>();
  auto& e = o.AddComponent<engine::LayoutElement>();
  e.preferredWidth = prefW;
  e.preferredHeight = prefH;
  e.flexibleWidth = flexW;
  e.flexibleHeight = flexH;
  return o;
}

engine::HorizontalLayoutGroup& Row(GameObject& o, float spacing) {
  auto& g = o.AddComponent<engine::HorizontalLayoutGroup>();
  g.spacing = spacing;
  g.childForceExpandHeight = true;
  return g;
}

engine::Text& Caption(GameObject& parent, const std::string& name, const std::string& text, float height,
                      float fontSize, Color color = kInk, engine::Text::Align align = engine::Text::Align::MiddleLeft) {
  GameObject& o = Node(parent, name, -1, height);
  auto& t = o.AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = align;
  return t;
}

// A white button whose caption child "Text" the panel may rename; marked by tinting its image.
engine::Button& PanelButton(GameObject& parent, const std::string& name, const std::string& caption, float prefW,
                            std::function<void()> onClick) {
  GameObject& o = Node(parent, name, prefW, 52, prefW < 0 ? 1 : -1);
  auto& img = o.AddComponent<engine::Image>();
  img.color = Color{1, 1, 1, 1};
  img.cornerRadius = 10;
  auto& b = o.AddComponent<engine::Button>();
  GameObject& label = o.AddChild("Text");
  label.AddComponent<engine::RectTransform>().Stretch();
  auto& t = label.AddComponent<engine::Text>();
  t.text = caption;
  t.fontSize = 22;
  t.color = kInk;
  t.wrap = false;
  b.onClick.AddListener(std::move(onClick));
  return b;
}

GameObject& Card(GameObject& parent, const std::string& name, float prefW, float flexW) {
  GameObject& o = Node(parent, name, prefW, -1, flexW);
  auto& img = o.AddComponent<engine::Image>();
  img.color = Color::Rgb(255, 255, 255);
  img.cornerRadius = 16;
  img.raycastTarget = false;
  return o;
}

engine::Text& ValueLine(GameObject& group, const char* name) {
  auto& t = Caption(group, name, "", 32, 22, kInk);
  t.wrap = false;
  return t;
}

}  // namespace

void BuildScoreScreen(GameObject& root) {
  uib::Canvas(root).sortingOrder = 30;
  root.AddComponent<engine::Image>().color = Color::Rgb(236, 239, 244);
  root.AddComponent<UI_Score>();
  auto& columns = Row(root, 20);
  columns.padding = engine::Padding::All(20);

  GameObject& panelObj = Card(root, "ScorePanel", 390, 0);
  auto& column = panelObj.AddComponent<engine::VerticalLayoutGroup>();
  column.padding = engine::Padding::All(18);
  column.spacing = 10;
  column.childForceExpandWidth = true;
  auto& getData = panelObj.AddComponent<ScoreGetCloudData>();
  auto& panel = panelObj.AddComponent<ScorePanel>();
  panel.getCloutData = &getData;
  ScorePanel* p = &panel;

  GameObject& header = Node(panelObj, "Header", -1, 52);
  Row(header, 8);
  auto& title = Caption(header, "Title", UI_Language::RecordsTitle, -1, 30, kInk);
  title.bold = true;
  title.gameObject().GetComponent<engine::LayoutElement>()->flexibleWidth = 1;
  PanelButton(header, "Export", UI_Language::RecordsExport, 100, [p] { p->OnExport(); });
  auto& exit = PanelButton(header, "Exit", UI_Language::Exit, 100, [p] { p->OnExit(); });
  exit.cancel = true;
  exit.gameObject().GetComponent<engine::Image>()->color = Color::Rgb(226, 230, 238);
  panel.deviceText = &Caption(panelObj, "Device", "", 30, 20, kMuted);

  GameObject& ranges = Node(panelObj, "TimeRange", -1, 52);
  Row(ranges, 8).childForceExpandWidth = true;
  auto range = [&](const char* word, engine::Text*& caption) {
    auto& b = PanelButton(ranges, word, "", -1, [p, w = std::string(word)] { p->OnSetTimeRange(w); });
    caption = b.gameObject().Find("Text")->GetComponent<engine::Text>();
  };
  range("week", panel.week);
  range("month", panel.month);
  range("year", panel.year);

  GameObject& slect = Node(panelObj, "TimeSlect", -1, 52);
  Row(slect, 8);
  PanelButton(slect, "Previous", "‹", 52, [p] { p->OnTimeSlect("previous"); });
  GameObject& periodBox = Node(slect, "TimeRange", -1, 52, 1);
  auto& period = Caption(periodBox, "Text", "", -1, 22, kInk, engine::Text::Align::MiddleCenter);
  period.gameObject().GetComponent<engine::RectTransform>()->Stretch();
  period.bold = true;
  period.wrap = false;
  PanelButton(slect, "Next", "›", 52, [p] { p->OnTimeSlect("next"); });

  GameObject& types = Node(panelObj, "DataType", -1, 52);
  Row(types, 8).childForceExpandWidth = true;
  auto type = [&](const char* word, engine::Text*& caption) {
    auto& b = PanelButton(types, word, "", -1, [p, w = std::string(word)] { p->OnSetDataType(w); });
    caption = b.gameObject().Find("Text")->GetComponent<engine::Text>();
  };
  type("sportTime", panel.Time);
  type("sportData", panel.Sport);
  type("gameData", panel.Score);

  auto group = [&](const char* name, const std::string& caption) {
    Caption(panelObj, std::string(name) + "Caption", caption, 28, 19, kMuted).bold = true;
    GameObject& g = Node(panelObj, name, -1, 3 * 32 + 4);
    auto& v = g.AddComponent<engine::VerticalLayoutGroup>();
    v.spacing = 2;
    v.childForceExpandWidth = true;
    ValueLine(g, "sportTime");
    ValueLine(g, "sportData");
    ValueLine(g, "gameData");
  };
  group("DataSum", UI_Language::RecordsTotal);
  group("DataMean", UI_Language::RecordsMeanPerDay);

  auto& status = Caption(panelObj, "Status", "", 60, 19, Color::Rgb(190, 80, 30));
  status.alignment = engine::Text::Align::UpperLeft;
  status.gameObject().GetComponent<engine::LayoutElement>()->flexibleHeight = 1;
  panel.statusText = &status;

  // The chart, right of the panel.
  GameObject& ladderObj = Card(root, "ScoreLadder", 100, 1);
  auto& ladderColumn = ladderObj.AddComponent<engine::VerticalLayoutGroup>();
  ladderColumn.padding = engine::Padding::All(18);
  ladderColumn.spacing = 6;
  ladderColumn.childForceExpandWidth = true;
  auto& ladder = ladderObj.AddComponent<ScoreLadder>();
  ladder.ChartTitle = &Caption(ladderObj, "ChartTitle", "", 40, 24, kInk);
  ladder.ChartTitle->bold = true;
  GameObject& bars = Node(ladderObj, "Ladder_n", -1, -1, -1, 1);
  ladder.chart = &bars.AddComponent<engine::BarChart>();
  ladder.chart->fontSize = 17;
  ladder.chart->axisWidth = 52;
  ladder.chart->labelHeight = 34;
  ladder.chart->topMargin = 34;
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
  GameObject& card = root.AddChild("Card");
  card.AddComponent<engine::RectTransform>().SetFixed({0.5f, 0.5f}, {0, 0}, {560, 640});
  auto& img = card.AddComponent<engine::Image>();
  img.color = Color::Rgb(255, 255, 255);
  img.cornerRadius = 16;
  auto& column = card.AddComponent<engine::VerticalLayoutGroup>();
  column.padding = engine::Padding::All(18);
  column.spacing = 10;
  column.childForceExpandWidth = true;
  Caption(card, "Title", UI_Language::RecordsExportTitle, 44, 26, kInk).bold = true;
  GameObject& formats = Node(card, "Formats", -1, 52);
  Row(formats, 8).childForceExpandWidth = true;
  const std::pair<const char*, history::ExportFormat> kinds[] = {
      {"FIT", history::ExportFormat::Fit}, {"TCX", history::ExportFormat::Tcx}, {"CSV", history::ExportFormat::Csv}};
  for (const auto& [word, f] : kinds)
    e.formatButtons.push_back(&PanelButton(formats, word, word, -1, [x, f = f] { x->SetFormat(f); }).gameObject());
  auto& all = PanelButton(card, "All", "", -1, [x] { x->OnExportAll(); });
  e.allCaption = all.gameObject().Find("Text")->GetComponent<engine::Text>();
  for (size_t i = 0; i < RecordsExport::kListed; ++i)
    e.playButtons.push_back(
        &PanelButton(card, "Play" + std::to_string(i), "", -1, [x, i] { x->OnExportPlay(i); }).gameObject());
  GameObject& bar = Node(card, "Progress", -1, 28);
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
