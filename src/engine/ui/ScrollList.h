#pragma once
// A vertical list that stacks rows from the top and scrolls them by wheel, drag or keyboard focus; the renderer
// clips the rows to this object's rectangle. Rows keep their own heights.
//
// Two ways to fill it: children of its content object (every child is a row, its height its sizeDelta.y), or
// an item source (SetItems), for which the list builds only the rows in view and destroys the rows that leave
// it. The content object is held weakly: when it is destroyed the list shows nothing and reads nothing of it.
#include <functional>
#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/WeakRef.h"
#include "engine/VisibleHash.h"

namespace engine {

class GameObject;

class ScrollList : public Component {
 public:
  float spacing = 8;
  float padding = 8;
  float scrollOffset = 0;  // canvas units scrolled down from the top
  void HashVisible(VisibleHash& h) const override { h << spacing << padding << scrollOffset << contentHeight_; }

  void Awake() override;
  void Update() override { Layout(); }
  // The content object: the one set, else the child "Content", created when missing.
  GameObject& Content();
  // Uses another object (a child of this list) as the content; held weakly.
  void SetContent(GameObject* content);

  // Item source: `height(i)` in canvas units; `build(i, row)` fills a fresh row object (it has a RectTransform).
  using HeightFn = std::function<float(int index)>;
  using BuildFn = std::function<void(int index, GameObject& row)>;
  void SetItems(int count, HeightFn height, BuildFn build);
  // The items changed (same count or not): rows in view are built again at the next layout.
  void RefreshItems();
  void SetItemCount(int count);
  int ItemCount() const { return static_cast<int>(heights_.size()); }
  // The built row of item i, or nullptr (not in view, or the list is not item-sourced).
  GameObject* RowOf(int index) const;
  int BuiltRowCount() const;

  // Stacks the rows (building and dropping source rows) and clamps the offset; cheap, so it runs every frame.
  void Layout();
  void ScrollBy(float dy);
  // One wheel notch: the height (plus spacing) of the row the view's top edge is in, or of the row above it when
  // scrolling up.
  float WheelStep(float direction = 1) const;
  // Scrolls the least needed to show the row holding `descendant` whole.
  void ScrollIntoView(const GameObject& descendant);
  float ContentHeight() const { return contentHeight_; }
  float MaxOffset() const;
  float ViewHeight() const;
  // Offset of row i's top edge below the content's top.
  float RowTop(int index) const;

 private:
  GameObject* LiveContent();  // the content if it is alive and not being destroyed, else nullptr
  void MeasureChildRows(GameObject& content, std::vector<GameObject*>& rows);
  void SyncSourceRows(GameObject& content);
  int RowIndexAt(float offset) const;

  WeakRef<GameObject> content_;
  float contentHeight_ = 0;
  std::vector<float> heights_, tops_;  // per row, from the last layout
  std::vector<WeakRef<GameObject>> childRows_;  // child mode: the rows of the last layout
  bool sourced_ = false;
  HeightFn heightFn_;
  BuildFn buildFn_;
  std::map<int, WeakRef<GameObject>> built_;
};

}  // namespace engine
