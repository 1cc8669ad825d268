#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// 0, 0.5 or 1: where spare room puts a child along x (left..right) or y (top..bottom).
float AlignFactor(ChildAlignment a, int axis) {
  // Relies on the order of the enum, three per row: MiddleRight is 5, so x gives 5 % 3 = 2 and
  // factor 1, y gives 5 / 3 = 1 and factor 0.5.
  const int i = static_cast<int>(a);
  return (axis == 0 ? i % 3 : i / 3) * 0.5f;
}

float Along(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }

// Turns negative, infinite and NaN sizes into 0 so they cannot spoil the sums.
float Sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

// Lays out every group under `o` (not o's own), parents first.
void ArrangeNested(GameObject& o);
}  // namespace

LayoutSizes LayoutSizesOf(const GameObject& child, int axis) {
  LayoutSizes s;
  if (auto* g = child.GetComponent<LayoutGroup>(); g && g->enabled) s = g->Measure(axis);
  if (auto* e = child.GetComponent<LayoutElement>(); e && e->enabled) {
    const float mn = axis == 0 ? e->minWidth : e->minHeight;
    const float pr = axis == 0 ? e->preferredWidth : e->preferredHeight;
    const float fl = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  s.min = Sane(s.min);
  // Preferred never falls below min: a plain child with only minWidth 80 set gets 80 for both.
  s.preferred = std::max(Sane(s.preferred), s.min);
  s.flexible = Sane(s.flexible);
  return s;
}

void PlaceInParent(RectTransform& child, const Rect& r) {
  const Rect p = child.ParentRect();
  child.anchorMin = child.anchorMax = {0, 1};
  child.sizeDelta = {r.width, r.height};
  // Offset of the pivot from the parent's top-left corner: in a parent at 0, 0 of 200 by 100, a 50
  // by 30 child at 10, 60 with a centred pivot gets 35, -25.
  child.anchoredPosition = {r.x - p.x + child.pivot.x * r.width, r.y + child.pivot.y * r.height - (p.y + p.height)};
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (auto* t : gameObject().transform().Children()) {
    GameObject& c = t->gameObject();
    if (!c.ActiveSelf() || c.IsDestroying()) continue;
    auto* rt = c.GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* e = c.GetComponent<LayoutElement>(); e && e->enabled && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

void LayoutGroup::Update() {
  // The outermost group does the whole tree, so a nested group never works from a stale parent rectangle.
  if (outerVersion_ != scene().StructureVersion()) {
    outerVersion_ = scene().StructureVersion();
    groupsAbove_.clear();
    for (const GameObject* a = gameObject().Parent(); a; a = a->Parent())
      if (auto* g = a->GetComponent<LayoutGroup>()) groupsAbove_.push_back(g);
  }
  for (const LayoutGroup* g : groupsAbove_)
    if (g->enabled) return;
  if (laidOut_ == Key()) return;
  LayoutNow();
  ++layouts_;
  // Taken after laying out, so the group's own placing of its children does not count as a change.
  laidOut_ = Key();
}

uint64_t LayoutGroup::Key() const {
  VisibleHash h;
  if (const auto* rt = gameObject().GetComponent<RectTransform>()) h << rt->GetRect();
  HashVisibleTree(gameObject().transform(), h);
  return h.Value();
}

void LayoutGroup::LayoutNow() {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt || IsDestroying()) return;
  const Rect r = rt->GetRect();
  Arrange({r.x + padding.left, r.y + padding.bottom, std::max(0.f, r.width - padding.left - padding.right),
           std::max(0.f, r.height - padding.top - padding.bottom)});
  ArrangeNested(gameObject());
}

namespace {
// Plain objects are walked through, so a group below a panel without one is still reached;
// inactive branches are skipped.
void ArrangeNested(GameObject& o) {
  for (auto* t : o.transform().Children()) {
    GameObject& c = t->gameObject();
    if (!c.ActiveSelf() || c.IsDestroying()) continue;
    if (auto* g = c.GetComponent<LayoutGroup>(); g && g->enabled) g->LayoutNow();  // it recurses itself
    else ArrangeNested(c);
  }
}
}  // namespace

LayoutSizes LinearLayoutGroup::Measure(int axis) const {
  const auto children = LayoutChildren();
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  LayoutSizes total;
  for (auto* rt : children) {
    LayoutSizes s = LayoutSizesOf(rt->gameObject(), axis);
    if (!control) s.min = s.preferred = Sane(Along(rt->GetRect(), axis));
    if (axis == main_) {
      total.min += s.min;
      total.preferred += s.preferred;
      total.flexible += s.flexible;
    } else {
      total.min = std::max(total.min, s.min);
      total.preferred = std::max(total.preferred, s.preferred);
      total.flexible = std::max(total.flexible, s.flexible);
    }
  }
  // The size check also guards the unsigned subtraction, which would wrap round for no children.
  const float gaps = axis == main_ && children.size() > 1 ? spacing * (children.size() - 1) : 0;
  return {total.min + gaps + pad, total.preferred + gaps + pad, total.flexible};
}

void LinearLayoutGroup::Arrange(const Rect& inner) {
  const auto children = LayoutChildren();
  if (children.empty()) return;
  const int cross = 1 - main_;
  const bool controlMain = main_ == 0 ? childControlWidth : childControlHeight;
  const bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
  const bool expandMain = main_ == 0 ? childForceExpandWidth : childForceExpandHeight;
  const bool expandCross = cross == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float length = Along(inner, main_), breadth = Along(inner, cross);
  const size_t n = children.size();

  std::vector<LayoutSizes> sizes(n);
  LayoutSizes total;
  for (size_t i = 0; i < n; ++i) {
    LayoutSizes& s = sizes[i] = LayoutSizesOf(children[i]->gameObject(), main_);
    if (!controlMain) s.min = s.preferred = Sane(Along(children[i]->GetRect(), main_));
    if (expandMain) s.flexible = std::max(s.flexible, 1.f);
    total.min += s.min;
    total.preferred += s.preferred;
    total.flexible += s.flexible;
  }
  const float room = std::max(0.f, length - spacing * (n - 1));
  std::vector<float> slot(n);
  float used = 0;
  for (size_t i = 0; i < n; ++i) {
    const LayoutSizes& s = sizes[i];
    if (room < total.preferred) {  // short of room: between min and preferred alike
      // Mins 20 and 40, preferred 100 and 60, room 110: t = (110 - 60) / (160 - 60) = 0.5 and the
      // slots are 60 and 50. With less room than the mins need, t stays 0 and the children
      // overflow.
      const float t = total.preferred > total.min ? std::clamp((room - total.min) / (total.preferred - total.min), 0.f, 1.f) : 0;
      slot[i] = s.min + t * (s.preferred - s.min);
    } else {
      // Preferred 50 and 50, weights 1 and 3, room 180: the spare 80 is split into 20 and 60,
      // giving 70 and 110.
      slot[i] = s.preferred + (total.flexible > 0 ? (room - total.preferred) * s.flexible / total.flexible : 0);
    }
    used += slot[i];
  }
  used += spacing * (n - 1);
  // Only room that no flexible child took is left to shift the children.
  float pos = std::max(0.f, length - used) * AlignFactor(childAlignment, main_);
  for (size_t i = 0; i < n; ++i) {
    RectTransform& rt = *children[i];
    const Rect now = rt.GetRect();
    float mainSize = controlMain ? slot[i] : Along(now, main_);
    float crossSize = Along(now, cross);
    if (controlCross) {
      const LayoutSizes c = LayoutSizesOf(rt.gameObject(), cross);
      const float hi = expandCross || c.flexible > 0 ? breadth : c.preferred;
      // Min is applied last and wins even over the breadth, so a child may stick out.
      crossSize = std::max(c.min, std::min(breadth, hi));
    }
    const float inSlot = pos + (slot[i] - mainSize) * AlignFactor(childAlignment, main_);
    const float across = (breadth - crossSize) * AlignFactor(childAlignment, cross);
    Rect r;
    // A Rect holds its lower edge, so the distance from the top and the child's own height are
    // both taken off.
    if (main_ == 0) r = {inner.x + inSlot, inner.y + inner.height - across - crossSize, mainSize, crossSize};
    else r = {inner.x + across, inner.y + inner.height - inSlot - mainSize, crossSize, mainSize};
    PlaceInParent(rt, r);
    pos += slot[i] + spacing;
  }
}

void GridLayoutGroup::GridShape(int n, float innerWidth, int& columns, int& rows) const {
  columns = rows = 0;
  if (n <= 0) return;
  switch (constraint) {
    case Constraint::FixedColumnCount: columns = std::max(1, constraintCount); break;
    case Constraint::FixedRowCount: {
      const int r = std::max(1, constraintCount);
      // Rounds up: 7 children in 3 rows need 3 columns. Rows are then counted again from the
      // columns, so 4 children in 3 rows get 2 columns and fill only 2 rows.
      columns = (n + r - 1) / r;
      break;
    }
    case Constraint::Flexible: {
      const float step = cellSize.x + spacing.x;
      // The last column needs no gap after it, hence the extra spacing: width 320 with cells of
      // 100 and gaps of 10 gives 330 / 110 = 3, where 320 / 110 would give 2.
      columns = step > 0 ? static_cast<int>(std::floor((innerWidth + spacing.x) / step)) : n;
      columns = std::clamp(columns, 1, n);
      break;
    }
  }
  columns = std::min(columns, n);
  rows = (n + columns - 1) / columns;
}

LayoutSizes GridLayoutGroup::Measure(int axis) const {
  const int n = static_cast<int>(LayoutChildren().size());
  const auto* rt = gameObject().GetComponent<RectTransform>();
  // Flexible columns depend on the width the object has now, so the wanted height does too.
  const float innerWidth = rt ? rt->GetRect().width - padding.left - padding.right : 0;
  int columns = 0, rows = 0;
  GridShape(n, innerWidth, columns, rows);
  const int count = axis == 0 ? columns : rows;
  const float cell = axis == 0 ? cellSize.x : cellSize.y, gap = axis == 0 ? spacing.x : spacing.y;
  const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  const float size = pad + (count > 0 ? count * cell + (count - 1) * gap : 0);
  return {size, size, 0};
}

void GridLayoutGroup::Arrange(const Rect& inner) {
  const auto children = LayoutChildren();
  const int n = static_cast<int>(children.size());
  int columns = 0, rows = 0;
  GridShape(n, inner.width, columns, rows);
  // Must come before the divisions below, as columns and rows are 0 without children.
  if (n == 0) return;
  const float w = fitWidth ? std::max(0.f, (inner.width - spacing.x * (columns - 1)) / columns) : cellSize.x;
  const float h = fitHeight ? std::max(0.f, (inner.height - spacing.y * (rows - 1)) / rows) : cellSize.y;
  const float blockW = columns * w + (columns - 1) * spacing.x, blockH = rows * h + (rows - 1) * spacing.y;
  // A block larger than the rectangle starts at the left and top edges and overflows right and
  // down.
  const float x0 = inner.x + std::max(0.f, inner.width - blockW) * AlignFactor(childAlignment, 0);
  const float top = inner.y + inner.height - std::max(0.f, inner.height - blockH) * AlignFactor(childAlignment, 1);
  for (int i = 0; i < n; ++i) {
    const int col = i % columns, row = i / columns;
    PlaceInParent(*children[i], {x0 + col * (w + spacing.x), top - row * (h + spacing.y) - h, w, h});
  }
}

}  // namespace engine
