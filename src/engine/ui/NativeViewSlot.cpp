#include "engine/ui/NativeViewSlot.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

void NativeViewSlot::Awake() { scene().ui().TrackNativeView(this); }

NativeViewRect NativeViewSlot::WindowRect() const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return {};
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const double s = canvas ? canvas->ScaleFactor() : 1.0;
  const Rect r = rt->GetRect();
  const double h = scene().ScreenHeight();
  const double left = r.x * s, right = (r.x + r.width) * s;
  const double top = h - (r.y + r.height) * s, bottom = h - r.y * s;
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return {};
  // Edges are rounded, not the size, so neighbouring views meet without a gap.
  const long x0 = std::lround(left), x1 = std::lround(right), y0 = std::lround(top), y1 = std::lround(bottom);
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

void NativeViewSlot::Sync() {
  if (IsDestroying()) return;
  Shell& shell = scene().shell();
  const bool active = enabled && gameObject().ActiveInHierarchy();
  if (active) {
    // The frame check runs before this frame's layout; lay out the groups above now, so a resized window
    // never sends the view to a place it only holds until the layout catches up.
    LayoutGroup* outer = nullptr;
    for (GameObject* a = &gameObject(); a; a = a->Parent())
      if (auto* g = a->GetComponent<LayoutGroup>(); g && g->enabled) outer = g;
    if (outer) outer->LayoutNow();
  }
  const NativeViewRect rect = WindowRect();
  const bool visible = active && rect.width > 0 && rect.height > 0;
  const std::string wanted = id.empty() ? "view-" + std::to_string(gameObject().Id()) : id;
  if (placed_ && wanted != placedId_) {  // renamed: the old view goes
    shell.RemoveNativeView(placedId_);
    placed_ = shown_ = false;
  }
  if (!placed_ && !visible) return;  // nothing to show yet
  if (!placed_ || !(rect == rect_)) {
    // A hidden view keeps its last usable place; it is moved when it shows again.
    if (visible || !placed_) {
      shell.PlaceNativeView(wanted, kind, rect);
      rect_ = rect;
      placed_ = true;
      placedId_ = wanted;
    }
  }
  if (visible != shown_) {
    shell.ShowNativeView(placedId_, visible);
    shown_ = visible;
  }
}

void NativeViewSlot::OnDestroy() {
  if (!placed_) return;
  scene().shell().RemoveNativeView(placedId_);
  placed_ = shown_ = false;
}

}  // namespace engine
