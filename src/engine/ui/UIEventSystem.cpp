#include "engine/ui/UIEventSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"

namespace engine {
namespace {
constexpr float kDragThresholdPx = 10;

bool IsTarget(const GameObject& o) {
  if (auto* img = o.GetComponent<Image>(); img && img->raycastTarget && img->enabled) return true;
  if (auto* t = o.GetComponent<Text>(); t && t->raycastTarget && t->enabled) return true;
  return o.GetComponent<Selectable>() != nullptr;
}

// Whether p lies inside every scroll list that clips o.
bool InsideClips(const GameObject& o, Vec2 p) {
  for (const GameObject* a = o.Parent(); a; a = a->Parent())
    if (a->GetComponent<ScrollList>())
      if (auto* rt = a->GetComponent<RectTransform>(); rt && !rt->GetRect().Contains(p)) return false;
  return true;
}
}  // namespace

std::vector<GameObject*> UIEventSystem::DrawOrder() const {
  // Tree order within a canvas; canvases with a higher sortingOrder go over the rest (a banner over any screen).
  struct Entry {
    int order;
    GameObject* object;
  };
  std::vector<Entry> entries;
  std::function<void(Transform*, int)> walk = [&](Transform* t, int order) {
    GameObject& o = t->gameObject();
    if (!o.ActiveInHierarchy() || o.IsDestroying()) return;
    if (auto* canvas = o.GetComponent<Canvas>()) order = canvas->sortingOrder;
    if (o.GetComponent<RectTransform>()) entries.push_back({order, &o});
    for (auto* c : t->Children()) walk(c, order);
  };
  for (auto* r : scene_.Roots()) walk(r, 0);
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  std::vector<GameObject*> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(e.object);
  return out;
}

GameObject* UIEventSystem::HitTest(Vec2 px) const {
  auto order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject& o = **it;
    if (!IsTarget(o)) continue;
    const Vec2 p = ScreenToCanvas(o, px);
    if (o.GetComponent<RectTransform>()->GetRect().Contains(p) && InsideClips(o, p)) return &o;
  }
  return nullptr;
}

Selectable* UIEventSystem::SelectableAt(Vec2 px) const {
  for (GameObject* o = HitTest(px); o; o = o->Parent())
    if (auto* s = o->GetComponent<Selectable>()) return s;
  return nullptr;
}

void UIEventSystem::HandlePointer(const PointerEvent& e) {
  const Vec2 px{e.x, e.y};
  using T = PointerEvent::Type;
  if (e.type == T::Scroll) {
    for (GameObject* o = HitTest(px); o; o = o->Parent())
      if (auto* list = o->GetComponent<ScrollList>()) {
        list->ScrollBy(e.scrollY * 40);
        return;
      }
    return;
  }
  if (e.type == T::Move) {
    Selectable* now = SelectableAt(px);
    if (hovered_.Get() != now) {
      if (auto* h = hovered_.Get()) h->hovered_ = false;
      hovered_ = now;
      if (now) now->hovered_ = true;
    }
    if (auto* list = dragging_.Get(); list && e.button == 0) {
      if (std::fabs(px.y - downAt_.y) > kDragThresholdPx) dragMoved_ = true;
      if (dragMoved_) {
        const float scale = list->gameObject().GetComponentInParent<Canvas>()
                                ? list->gameObject().GetComponentInParent<Canvas>()->ScaleFactor()
                                : 1.f;
        list->ScrollBy((lastAt_.y - px.y) / scale);
        if (auto* p = pressed_.Get()) p->pressed_ = false;
        pressed_.Reset();
      }
    }
    lastAt_ = px;
    return;
  }
  if (e.button != 0) return;
  if (e.type == T::Down) {
    downAt_ = lastAt_ = px;
    dragMoved_ = false;
    // An open drop-down takes the click: an option chooses, anything else closes it.
    for (auto* d : scene_.FindObjectsOfType<Dropdown>())
      if (d->IsExpanded()) {
        const int item = d->ItemAt(ScreenToCanvas(d->gameObject(), px));
        d->Hide();
        if (item >= 0) d->SetValue(item);
        return;
      }
    Selectable* s = SelectableAt(px);
    if (auto* f = focused_.Get(); f && f != s) {
      focused_.Reset();
      f->EndEdit();
    }
    dragging_.Reset();
    for (GameObject* o = HitTest(px); o; o = o->Parent())
      if (auto* list = o->GetComponent<ScrollList>()) {
        dragging_ = list;
        break;
      }
    if (!s || !s->interactable) return;
    if (auto* h = hovered_.Get(); h && h != s) h->hovered_ = false;
    hovered_ = s;
    s->hovered_ = true;
    s->pressed_ = true;
    pressed_ = s;
    s->OnPointerDown();
    if (auto* field = dynamic_cast<InputField*>(s); field && field->IsFocused()) focused_ = field;
    return;
  }
  // Up: a click when released over the control that was pressed.
  dragging_.Reset();
  Selectable* p = pressed_.Get();
  pressed_.Reset();
  if (!p) return;
  p->pressed_ = false;
  if (SelectableAt(px) == p && p->interactable && !p->IsDestroying()) p->OnPointerClick();
}

void UIEventSystem::HandleKey(const KeyEvent& e) {
  if (!e.down) return;
  if (auto* f = focused_.Get()) {
    f->HandleKey(e.key);
    if (!f->IsFocused()) focused_.Reset();
  }
}

void UIEventSystem::HandleText(const std::string& utf8) {
  if (auto* f = focused_.Get()) {
    f->preedit.clear();
    f->InsertText(utf8);
  }
}

void UIEventSystem::SetPreedit(const std::string& utf8) {
  if (auto* f = focused_.Get()) f->preedit = utf8;
}

}  // namespace engine
