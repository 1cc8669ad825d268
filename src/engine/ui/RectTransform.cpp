#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

float Canvas::ScaleFactor() const {
  const float h = referenceResolution.y > 0 ? referenceResolution.y : 1;
  return scene().ScreenHeight() / h;
}

Rect Canvas::GetRect() const {
  const float s = ScaleFactor();
  return {0, 0, scene().ScreenWidth() / s, scene().ScreenHeight() / s};
}

static const Canvas* FindCanvas(const GameObject& o) { return o.GetComponentInParent<Canvas>(); }

Rect CanvasRectOf(const GameObject& o) {
  if (auto* c = FindCanvas(o)) return c->GetRect();
  return {0, 0, static_cast<float>(o.scene().ScreenWidth()), static_cast<float>(o.scene().ScreenHeight())};
}

Vec2 ScreenToCanvas(const GameObject& o, Vec2 px) {
  const float s = FindCanvas(o) ? FindCanvas(o)->ScaleFactor() : 1.f;
  // Pixel y runs down and canvas y runs up, hence the flip: at scale 2 on a screen 1440 high,
  // pixel y 1400 becomes 20.
  return {px.x / s, (o.scene().ScreenHeight() - px.y) / s};
}

const RectTransform::Links& RectTransform::Linked() const {
  const uint64_t version = scene().StructureVersion();
  if (links_.version == version) return links_;
  links_.version = version;
  links_.ownCanvas = gameObject().GetComponent<Canvas>();
  links_.canvasAbove = FindCanvas(gameObject());
  links_.parent = nullptr;
  if (const GameObject* p = gameObject().Parent(); p && !links_.ownCanvas) links_.parent = p->GetComponent<RectTransform>();
  return links_;
}

Rect RectTransform::CanvasRect(const Links& l) const {
  if (l.canvasAbove) return l.canvasAbove->GetRect();
  return {0, 0, static_cast<float>(scene().ScreenWidth()), static_cast<float>(scene().ScreenHeight())};
}

Rect RectTransform::ParentRect() const {
  const Links& l = Linked();
  return l.parent ? l.parent->GetRect() : CanvasRect(l);
}

Rect RectTransform::GetRect() const {
  const Links& l = Linked();
  if (l.ownCanvas) return CanvasRect(l);
  const Rect p = l.parent ? l.parent->GetRect() : CanvasRect(l);
  const float minX = p.x + anchorMin.x * p.width, maxX = p.x + anchorMax.x * p.width;
  const float minY = p.y + anchorMin.y * p.height, maxY = p.y + anchorMax.y * p.height;
  const float w = (maxX - minX) + sizeDelta.x, h = (maxY - minY) + sizeDelta.y;
  const float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  const float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

namespace {
Vec2 ParentPivotPoint(const RectTransform& rt) {
  const Rect p = rt.ParentRect();
  Vec2 pivot{0.5f, 0.5f};
  if (const GameObject* parent = rt.gameObject().Parent())
    if (auto* prt = parent->GetComponent<RectTransform>()) pivot = prt->pivot;
  return {p.x + pivot.x * p.width, p.y + pivot.y * p.height};
}
Vec2 AnchorReference(const RectTransform& rt) {
  const Rect p = rt.ParentRect();
  const float minX = p.x + rt.anchorMin.x * p.width, maxX = p.x + rt.anchorMax.x * p.width;
  const float minY = p.y + rt.anchorMin.y * p.height, maxY = p.y + rt.anchorMax.y * p.height;
  return {minX + (maxX - minX) * rt.pivot.x, minY + (maxY - minY) * rt.pivot.y};
}
}  // namespace

void RectTransform::SetLocalPosition(Vec2 local) {
  // Only anchoredPosition is written, worked out from the present anchors and pivots, so set those
  // first.
  const Vec2 target = ParentPivotPoint(*this) + local;
  anchoredPosition = target - AnchorReference(*this);
}

Vec2 RectTransform::LocalPosition() const {
  return AnchorReference(*this) + anchoredPosition - ParentPivotPoint(*this);
}

}  // namespace engine
