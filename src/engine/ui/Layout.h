#pragma once
// Layout groups place the children of their object in a row, a column or a grid, inside their rectangle less
// the padding, so a screen adapts to 16:9 and 4:3 windows without hand-placed coordinates. A group runs each
// frame; groups nested in groups are laid out by the outermost one, parents first, and a nested group tells its
// parent how much room it wants. Inactive children and children whose LayoutElement says ignoreLayout are left
// alone. Sizes are canvas units.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

namespace engine {

class GameObject;
class RectTransform;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  static Padding All(float v) { return {v, v, v, v}; }
};

// Where a row of children sits in spare room, and where each child sits in its slot.
enum class ChildAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                            LowerCenter, LowerRight };

// A child's wishes: at least min, ideally preferred, and a share of spare room by flexible weight. A negative
// value means "not set" (a nested group's own figures, or 0, are used).
class LayoutElement : public Component {
 public:
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  bool ignoreLayout = false;
  void HashVisible(VisibleHash& h) const override {
    h << minWidth << minHeight << preferredWidth << preferredHeight << flexibleWidth << flexibleHeight << ignoreLayout;
  }
};

struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  ChildAlignment childAlignment = ChildAlignment::UpperLeft;

  // Lays out when anything it depends on changed since it last did: its rectangle, its settings, or anything in
  // its subtree (a child made, gone, shown or hidden, a size wish, a text).
  void Update() override;
  // Lays out this group and the groups inside it now (after adding children, say, rather than next frame).
  void LayoutNow();
  void HashVisible(VisibleHash& h) const override {
    h << padding.left << padding.right << padding.top << padding.bottom << childAlignment;
  }
  // How many times this group has laid out from Update.
  int64_t Layouts() const { return layouts_; }
  // What this group wants along an axis (0 x, 1 y), from its children; used when it sits in another group.
  virtual LayoutSizes Measure(int axis) const = 0;

 protected:
  // Places the children in `inner` (this object's rectangle less padding).
  virtual void Arrange(const Rect& inner) = 0;
  std::vector<RectTransform*> LayoutChildren() const;

 private:
  uint64_t Key() const;
  uint64_t outerVersion_ = ~uint64_t(0);
  std::vector<const LayoutGroup*> groupsAbove_;
  std::optional<uint64_t> laidOut_;
  int64_t layouts_ = 0;
};

// Children side by side (Horizontal) or stacked from the top (Vertical). With childControlWidth/Height the
// group sets the children's sizes from their LayoutElements; otherwise a child keeps its size and sits in its
// slot by childAlignment. childForceExpand makes every slot take a share of spare room.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true, childControlHeight = true;
  bool childForceExpandWidth = false, childForceExpandHeight = false;

  LayoutSizes Measure(int axis) const override;
  void HashVisible(VisibleHash& h) const override {
    LayoutGroup::HashVisible(h);
    h << spacing << childControlWidth << childControlHeight << childForceExpandWidth << childForceExpandHeight;
  }

 protected:
  explicit LinearLayoutGroup(int mainAxis) : main_(mainAxis) {}
  void Arrange(const Rect& inner) override;

 private:
  int main_;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(0) {}
};

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(1) {}
};

// Cells of cellSize in rows from the top left. The column count is fixed (FixedColumnCount), follows from the
// row count (FixedRowCount), or is as many as fit (Flexible). fitWidth/fitHeight stretch the cells so the
// columns fill the width and the rows the height.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  bool fitWidth = false, fitHeight = false;

  LayoutSizes Measure(int axis) const override;
  void HashVisible(VisibleHash& h) const override {
    LayoutGroup::HashVisible(h);
    h << cellSize << spacing << constraint << constraintCount << fitWidth << fitHeight;
  }
  // Columns and rows for n children in a rectangle of inner width w.
  void GridShape(int n, float innerWidth, int& columns, int& rows) const;

 protected:
  void Arrange(const Rect& inner) override;
};

// What a child of a group wants along an axis: its LayoutElement, else its nested group's figures, else 0.
LayoutSizes LayoutSizesOf(const GameObject& child, int axis);
// Sets a child's rectangle to r (canvas units), keeping its pivot, by anchoring it to the parent's top-left.
void PlaceInParent(RectTransform& child, const Rect& r);

}  // namespace engine
