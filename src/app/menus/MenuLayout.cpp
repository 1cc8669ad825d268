#include "app/menus/MenuLayout.h"

#include "app/framework/UiBuild.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

using engine::Color;
using engine::GameObject;

namespace menus {
namespace {
// Adds a LayoutElement whose minimum height is 60% of the preferred one, so h 70 may shrink to 42;
// with h at 0 or below the minimum is set to -1 instead. Call it once per object, since each call
// adds a component.
engine::LayoutElement& Prefer(GameObject& o, float w, float h, float flexW, float flexH) {
  auto& e = o.AddComponent<engine::LayoutElement>();
  e.preferredWidth = w;
  e.preferredHeight = h;
  e.minHeight = h > 0 ? h * 0.6f : -1;
  e.flexibleWidth = flexW;
  e.flexibleHeight = flexH;
  return e;
}
}  // namespace

MenuFrame BuildMenuFrame(GameObject& root, const std::string& title, int columns, const std::string& columnName,
                         bool canvas) {
  MenuFrame f;
  f.root = &root;
  if (canvas) uib::Canvas(root);
  else if (!root.GetComponent<engine::RectTransform>()) root.AddComponent<engine::RectTransform>().Stretch();
  GameObject& bg = uib::Panel(root, "Background", kMenuBackground);
  // A page takes the pointer over the whole screen, so what lies under it (the sport selection under the
  // Bluetooth page) is out of reach of the pointer and of Tab alike.
  bg.GetComponent<engine::Image>()->raycastTarget = true;
  GameObject& column = root.AddChild(columnName);
  column.AddComponent<engine::RectTransform>().Stretch();
  auto& v = column.AddComponent<engine::VerticalLayoutGroup>();
  v.padding = engine::Padding::All(32);
  v.spacing = 24;
  v.childForceExpandWidth = true;
  f.column = &column;

  auto& t = uib::Label(column, "Title", title, uib::kTop, {0, 0}, {600, 70}, 40, Color::Rgb(30, 40, 70));
  t.bold = true;
  Prefer(t.gameObject(), -1, 70, 1, 0);
  f.title = &t;

  GameObject& bar = column.AddChild("Bar");
  bar.AddComponent<engine::RectTransform>();
  auto& h = bar.AddComponent<engine::HorizontalLayoutGroup>();
  h.spacing = 16;
  h.childForceExpandWidth = true;
  // Rows take the column's width, whatever their children would like: narrow windows shrink them.
  Prefer(bar, 0, 72, 1, 0).minWidth = 0;
  f.bar = &bar;

  GameObject& grid = column.AddChild("Games");
  grid.AddComponent<engine::RectTransform>();
  auto& g = grid.AddComponent<engine::GridLayoutGroup>();
  g.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  g.constraintCount = columns;
  g.cellSize = {300, 150};
  g.spacing = {24, 24};
  g.fitWidth = true;
  Prefer(grid, 0, 330, 1, 1).minWidth = 0;
  f.grid = &grid;
  return f;
}

engine::Button& ToolButton(MenuFrame& f, const std::string& name, const std::string& caption, Color color) {
  auto& b = uib::Button(*f.bar, name, caption, uib::kCenter, {0, 0}, {160, 72}, color);
  Prefer(b.gameObject(), 160, 72, 1, 0);
  b.gameObject().GetComponent<engine::LayoutElement>()->minWidth = 120;
  if (auto* t = CaptionOf(b.gameObject())) t->fontSize = 22;
  return b;
}

engine::Button& GridButton(MenuFrame& f, const std::string& name, const std::string& caption, Color color) {
  auto& b = uib::Button(*f.grid, name, caption, uib::kCenter, {0, 0}, {300, 150}, color);
  if (auto* t = CaptionOf(b.gameObject())) t->fontSize = 34;
  return b;
}

GameObject& NoticeCard(GameObject& root, engine::Vec2 size) {
  uib::Canvas(root).sortingOrder = 30;
  GameObject& dim = uib::Panel(root, "Dim", Color::Rgb(10, 14, 24, 0.6f));
  GameObject& card = uib::Box(dim, "Card", uib::kCenter, {0, 0}, size);
  auto& img = card.AddComponent<engine::Image>();
  img.color = Color::Rgb(248, 249, 252);
  img.cornerRadius = 20;
  return card;
}

engine::Text* CaptionOf(GameObject& button) {
  GameObject* t = button.Find("Text");
  return t ? t->GetComponent<engine::Text>() : nullptr;
}

void SetButtonCaption(GameObject& parent, const std::string& name, const std::string& caption) {
  if (GameObject* b = parent.FindDeep(name))
    if (auto* t = CaptionOf(*b)) t->text = caption;
}

}  // namespace menus
