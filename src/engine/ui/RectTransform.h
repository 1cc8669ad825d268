#pragma once
// Layout rectangle of a UI object, placed against its parent's rectangle by anchors, pivot, anchored position
// and size difference. Rectangles are in canvas units, origin bottom-left, y up.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // This object's rectangle in canvas units.
  Rect GetRect() const;
  // The rectangle this one is laid out in: the parent's, or the canvas when there is no parent rectangle.
  Rect ParentRect() const;
  // Places the pivot at `local` from the parent's pivot point, as setting a local position does.
  void SetLocalPosition(Vec2 local);
  Vec2 LocalPosition() const;
  // Shorthand for a fixed-size box: both anchors at `anchor`, pivot there too.
  void SetFixed(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
  }
  void HashVisible(VisibleHash& h) const override {
    h << anchorMin << anchorMax << pivot << anchoredPosition << sizeDelta;
  }
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
  }

 private:
  // Whom this rect is laid out against, looked up once per change of the scene's structure: finding them by
  // component type on every call was most of the cost of a UI frame.
  struct Links {
    uint64_t version = ~uint64_t(0);
    const class Canvas* ownCanvas = nullptr;    // this object is a canvas
    const RectTransform* parent = nullptr;      // the parent's rect
    const class Canvas* canvasAbove = nullptr;  // the canvas holding this object
  };
  const Links& Linked() const;
  Rect CanvasRect(const Links& l) const;
  mutable Links links_;
};

// The root of a UI tree: maps screen pixels to canvas units, matching the reference height.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  int sortingOrder = 0;
  void HashVisible(VisibleHash& h) const override { h << referenceResolution << sortingOrder; }
  float ScaleFactor() const;  // pixels per canvas unit
  Rect GetRect() const;       // (0, 0, width, height) in canvas units
};

Rect CanvasRectOf(const GameObject& o);
// Pixel position (origin top-left) to canvas units for the canvas that holds `o`.
Vec2 ScreenToCanvas(const GameObject& o, Vec2 px);

}  // namespace engine
