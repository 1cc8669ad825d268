/*
 * Stacks rows of differing heights and shifts them by one scroll offset. Layout does the work each
 * frame: it measures the rows, turns the heights into tops, clamps the offset, then places the
 * rows. With an item source it also creates and destroys row objects to match the view. The
 * setters mostly just change state that the next Layout acts on, while ScrollBy and ScrollIntoView
 * run Layout themselves. Rows and content are held weakly, so each use checks that the object is
 * still there.
 */
#include "engine/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
constexpr float kFallbackStep = 40;  // a wheel notch over an empty list

// Hangs a row from the content's top edge and stretches it across, less the padding on both sides.
// As y runs up, distance down is negative: top 56 at offset 20 gives y -36.
void PlaceRow(RectTransform& rt, float top, float height, float padding, float offset) {
  rt.anchorMin = {0, 1};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 1};
  rt.sizeDelta = {-2 * padding, height};
  rt.anchoredPosition = {0, -top + offset};
}
}  // namespace

void ScrollList::Awake() { Content(); }

GameObject* ScrollList::LiveContent() {
  // An object being destroyed can still be reached through the weak reference, so it is ruled out
  // here and the child named "Content" is looked for instead.
  if (GameObject* c = content_.Get(); c && !c->IsDestroying()) return c;
  content_.Reset();
  for (auto* child : gameObject().transform().Children())
    if (GameObject& o = child->gameObject(); o.name == "Content" && !o.IsDestroying()) {
      content_ = &o;
      return &o;
    }
  return nullptr;
}

GameObject& ScrollList::Content() {
  if (GameObject* c = LiveContent()) return *c;
  GameObject& c = gameObject().AddChild("Content");
  c.AddComponent<RectTransform>().Stretch();
  content_ = &c;
  return c;
}

void ScrollList::SetContent(GameObject* content) {
  content_ = content;
  built_.clear();
}

void ScrollList::SetItems(int count, HeightFn height, BuildFn build) {
  heightFn_ = std::move(height);
  buildFn_ = std::move(build);
  sourced_ = true;
  SetItemCount(count);
  RefreshItems();
}

void ScrollList::SetItemCount(int count) {
  // Heights stay zero until the next Layout measures them. Built rows below the new count are kept
  // as they are; a negative count acts as zero and drops them all.
  heights_.assign(static_cast<size_t>(std::max(0, count)), 0.f);
  for (auto it = built_.begin(); it != built_.end();) {
    if (it->first >= count) {
      if (GameObject* row = it->second.Get()) row->Destroy();
      it = built_.erase(it);
    } else {
      ++it;
    }
  }
}

void ScrollList::RefreshItems() {
  for (auto& [index, ref] : built_)
    if (GameObject* row = ref.Get()) row->Destroy();
  built_.clear();
}

GameObject* ScrollList::RowOf(int index) const {
  auto it = built_.find(index);
  if (it == built_.end()) return nullptr;
  GameObject* row = it->second.Get();
  return row && !row->IsDestroying() ? row : nullptr;
}

int ScrollList::BuiltRowCount() const {
  int n = 0;
  for (auto& [index, ref] : built_) n += RowOf(index) != nullptr;
  return n;
}

float ScrollList::ViewHeight() const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  return rt ? rt->GetRect().height : 0;
}

float ScrollList::MaxOffset() const { return std::max(0.f, contentHeight_ - ViewHeight()); }

float ScrollList::RowTop(int index) const {
  return index >= 0 && index < static_cast<int>(tops_.size()) ? tops_[index] : 0;
}

void ScrollList::ScrollBy(float dy) {
  // One infinite or NaN step would spoil the offset for good, so it is ignored; Layout clamps the
  // rest.
  if (!std::isfinite(dy)) return;
  scrollOffset += dy;
  Layout();
}

int ScrollList::RowIndexAt(float offset) const {
  // The last row whose top is at or above `offset`.
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), offset);
  // Needs tops_ in ascending order. With tops 8, 56 and 104, offset 60 gives row 1, and offset 3,
  // above the first row, still gives row 0. An empty list gives -1.
  return it == tops_.begin() ? (tops_.empty() ? -1 : 0) : static_cast<int>(it - tops_.begin()) - 1;
}

float ScrollList::WheelStep(float direction) const {
  if (tops_.empty()) return kFallbackStep;
  // The half unit of slack absorbs rounding when the offset rests on a row's edge. With tops 8, 56
  // and 104, rows 40 high and spacing 8, a notch up from 56 picks row 0 and returns 48. The result
  // is a size without sign, and at least 1 so that flat rows cannot stall the wheel.
  int i = RowIndexAt(scrollOffset + 0.5f);
  // Going up from a row's top edge, the notch is the row above.
  if (direction < 0 && i > 0 && scrollOffset <= tops_[i] + 0.5f) --i;
  return std::max(1.f, heights_[i] + spacing);
}

void ScrollList::MeasureChildRows(GameObject& content, std::vector<GameObject*>& rows) {
  for (auto* child : content.transform().Children()) {
    GameObject& item = child->gameObject();
    if (!item.ActiveSelf() || item.IsDestroying() || !item.GetComponent<RectTransform>()) continue;
    rows.push_back(&item);
    heights_.push_back(std::max(0.f, item.GetComponent<RectTransform>()->sizeDelta.y));
  }
}

void ScrollList::ScrollIntoView(const GameObject& descendant) {
  GameObject* content = LiveContent();
  if (!content) return;
  int index = -1;
  // Climbs from the descendant to the direct child of the content, which is the row. An object
  // outside the content, or in a row the last layout left out, keeps index -1 and scrolls nothing.
  for (const GameObject* o = &descendant; o && index < 0; o = o->Parent()) {
    if (o->Parent() != content) continue;
    if (sourced_) {
      for (auto& [i, ref] : built_)
        if (ref.Get() == o) index = i;
    } else {
      for (size_t i = 0; i < childRows_.size(); ++i)
        if (childRows_[i].Get() == o) index = static_cast<int>(i);
    }
    break;
  }
  if (index < 0 || index >= static_cast<int>(tops_.size())) return;
  const float top = tops_[index], bottom = top + heights_[index], view = ViewHeight();
  const bool first = index == 0, last = index + 1 == static_cast<int>(tops_.size());
  // The first and last rows scroll to the very ends so that the padding shows too. A middle row
  // from 104 to 144 in a view 100 high moves the offset from 0 to 44.
  if (top < scrollOffset) scrollOffset = first ? 0 : top;
  else if (bottom > scrollOffset + view) scrollOffset = (last ? contentHeight_ : bottom) - view;
  Layout();
}

void ScrollList::SyncSourceRows(GameObject& content) {
  const float view = ViewHeight();
  const int n = ItemCount();
  // Rows that left the view (or whose object went) are dropped.
  for (auto it = built_.begin(); it != built_.end();) {
    GameObject* row = it->second.Get();
    const int i = it->first;
    // The bound on i comes first because tops_ has no entry for rows past the count. A row that
    // only touches an edge of the view is out of it.
    const bool inView = i < n && tops_[i] < scrollOffset + view && tops_[i] + heights_[i] > scrollOffset;
    if (row && !row->IsDestroying() && row->Parent() == &content && inView) {
      ++it;
      continue;
    }
    if (row && !row->IsDestroying()) row->Destroy();
    it = built_.erase(it);
  }
  if (n == 0) return;
  // The search starts at the row holding the offset, so rows scrolled past are not walked. When
  // the offset lies in the gap below that row, the check that follows skips it.
  for (int i = std::max(0, RowIndexAt(scrollOffset)); i < n && tops_[i] < scrollOffset + view; ++i) {
    if (tops_[i] + heights_[i] <= scrollOffset || built_.count(i)) continue;
    GameObject& row = content.AddChild("Row" + std::to_string(i));
    row.AddComponent<RectTransform>();
    // Recorded and placed before the builder runs, so the builder can find the row with RowOf and
    // read its final rectangle, and a nested Layout does not build it twice.
    built_[i] = &row;
    PlaceRow(*row.GetComponent<RectTransform>(), tops_[i], heights_[i], padding, scrollOffset);
    if (buildFn_) buildFn_(i, row);
    if (IsDestroying() || ItemCount() != n) return;  // the builder took the list down or changed the items
  }
}

void ScrollList::Layout() {
  if (IsDestroying()) return;
  // A source needs a content object to build into, so one is created; in child mode a missing
  // content just means no rows.
  GameObject* content = sourced_ ? &Content() : LiveContent();
  std::vector<GameObject*> rows;
  if (!sourced_) {
    heights_.clear();
    if (content) MeasureChildRows(*content, rows);
  } else {
    for (int i = 0; i < ItemCount(); ++i) {
      // Called for every item at every layout, in view or not, so the height function should be
      // quick.
      const float h = heightFn_ ? heightFn_(i) : 0;
      heights_[i] = std::isfinite(h) && h > 0 ? h : 0;
    }
  }
  const int n = static_cast<int>(heights_.size());
  tops_.resize(n);
  float y = padding;
  for (int i = 0; i < n; ++i) {
    tops_[i] = y;
    y += heights_[i] + spacing;
  }
  // The spacing after the last row gives way to the bottom padding: two rows of 40 with spacing
  // and padding 8 make 104.
  contentHeight_ = n == 0 ? 0 : y - spacing + padding;
  if (!std::isfinite(scrollOffset)) scrollOffset = 0;
  // Must come after contentHeight_ is set, which MaxOffset reads, and before rows are built or
  // placed from the offset.
  scrollOffset = std::clamp(scrollOffset, 0.f, MaxOffset());
  if (!content) return;
  if (sourced_) {
    SyncSourceRows(*content);
    for (auto& [i, ref] : built_)
      if (GameObject* row = ref.Get(); row && !row->IsDestroying())
        PlaceRow(*row->GetComponent<RectTransform>(), tops_[i], heights_[i], padding, scrollOffset);
    return;
  }
  childRows_.assign(rows.begin(), rows.end());
  for (int i = 0; i < n; ++i)
    PlaceRow(*rows[i]->GetComponent<RectTransform>(), tops_[i], heights_[i], padding, scrollOffset);
}

}  // namespace engine
