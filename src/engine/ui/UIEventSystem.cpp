#include "engine/ui/UIEventSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/NativeViewSlot.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"

namespace engine {
namespace {
constexpr float kDragThresholdPx = 10;

bool IsTarget(const GameObject& o) {
  if (auto* img = o.GetComponent<Image>(); img && img->raycastTarget && img->enabled) return true;
  if (auto* t = o.GetComponent<Text>(); t && t->raycastTarget && t->enabled) return true;
  // A control without an image or text of its own can still be hit.
  return o.GetComponent<Selectable>() != nullptr;
}

bool Usable(const Selectable* s) {
  return s && !s->IsDestroying() && s->enabled && s->interactable && s->gameObject().ActiveInHierarchy();
}

// Whether o takes the pointer over the whole of its canvas: a backdrop that hides everything drawn before it.
bool IsBackdrop(const GameObject& o) {
  const auto* img = o.GetComponent<Image>();
  if (!img || !img->raycastTarget || !img->enabled) return false;
  const auto* rt = o.GetComponent<RectTransform>();
  if (!rt) return false;
  const Rect r = rt->GetRect(), c = CanvasRectOf(o);
  constexpr float kSlack = 1;
  return r.x <= c.x + kSlack && r.y <= c.y + kSlack && r.x + r.width >= c.x + c.width - kSlack &&
         r.y + r.height >= c.y + c.height - kSlack;
}

// Whether p lies inside every scroll list that clips o.
bool InsideClips(const GameObject& o, Vec2 p) {
  // Both the point and the rectangles must be in the same canvas's units.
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
    // A nested canvas replaces the order for its whole subtree rather than adding to it.
    if (auto* canvas = o.GetComponent<Canvas>()) order = canvas->sortingOrder;
    // Only objects with a RectTransform are listed, which lets HitTest use it without a check;
    // children of the others are still walked.
    if (o.GetComponent<RectTransform>()) entries.push_back({order, &o});
    for (auto* c : t->Children()) walk(c, order);
  };
  for (auto* r : scene_.Roots()) walk(r, 0);
  // The sort must be stable: objects with equal order keep their tree order, which decides who is
  // on top.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  std::vector<GameObject*> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(e.object);
  return out;
}

GameObject* UIEventSystem::HitTest(Vec2 px) const {
  auto order = DrawOrder();
  // Backwards, so that the object drawn last, on top, is found first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject& o = **it;
    if (!IsTarget(o)) continue;
    const Vec2 p = ScreenToCanvas(o, px);
    if (o.GetComponent<RectTransform>()->GetRect().Contains(p) && InsideClips(o, p)) return &o;
  }
  return nullptr;
}

Selectable* UIEventSystem::SelectableAt(Vec2 px) const {
  // A hit on a button's label resolves to the button. A topmost target with no control above it
  // gives nullptr, so it shields what lies beneath.
  for (GameObject* o = HitTest(px); o; o = o->Parent())
    if (auto* s = o->GetComponent<Selectable>()) return s;
  return nullptr;
}

void UIEventSystem::HandlePointer(const PointerEvent& e) {
  const Vec2 px{e.x, e.y};
  using T = PointerEvent::Type;
  if (e.type == T::Scroll) {
    // The innermost list takes the wheel, even when it is already at its end.
    for (GameObject* o = HitTest(px); o; o = o->Parent())
      if (auto* list = o->GetComponent<ScrollList>()) {
        list->ScrollBy(e.scrollY * list->WheelStep(e.scrollY));
        return;
      }
    return;
  }
  if (e.type == T::Move) {
    Selectable* now = SelectableAt(px);
    // Only hover changes here; a held control stays in pressed_, so returning to it before release
    // still clicks.
    if (hovered_.Get() != now) {
      if (auto* h = hovered_.Get()) h->hovered_ = false;
      hovered_ = now;
      if (now) now->hovered_ = true;
    }
    if (auto* list = dragging_.Get(); list && e.button == 0) {
      // Once past the threshold the drag stays one, even if the pointer comes back. Pressed at y
      // 300, 292 is still a press and 289 starts scrolling.
      if (std::fabs(px.y - downAt_.y) > kDragThresholdPx) dragMoved_ = true;
      if (dragMoved_) {
        const float scale = list->gameObject().GetComponentInParent<Canvas>()
                                ? list->gameObject().GetComponentInParent<Canvas>()->ScaleFactor()
                                : 1.f;
        // Measured from the previous move, so the list follows the pointer: 3 pixels up at scale 2
        // scrolls 1.5 units down.
        list->ScrollBy((lastAt_.y - px.y) / scale);
        // The list takes over the press, so the release will not click the control under it.
        if (auto* p = pressed_.Get()) p->pressed_ = false;
        pressed_.Reset();
      }
    }
    if (auto* p = pressed_.Get(); p && !p->IsDestroying()) p->OnPointerDrag(ScreenToCanvas(p->gameObject(), px));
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
    // Done before the new press, so that blur handlers finish their work first.
    if (KeyboardFocus() != s) SetKeyboardFocus(nullptr);
    // Set up before the check for an interactable control, so a list can also be dragged by a
    // disabled control or a plain image.
    dragging_.Reset();
    for (GameObject* o = HitTest(px); o; o = o->Parent())
      if (auto* list = o->GetComponent<ScrollList>()) {
        dragging_ = list;
        break;
      }
    if (!s || !s->interactable) return;
    // A press may come with no move before it, so hover is set here too; without it the control
    // would not show as pressed.
    if (auto* h = hovered_.Get(); h && h != s) h->hovered_ = false;
    hovered_ = s;
    s->hovered_ = true;
    s->pressed_ = true;
    pressed_ = s;
    s->OnPointerDownAt(ScreenToCanvas(s->gameObject(), px), scene_.input().GetKey("Shift"));
    if (s->TakesFocusOnClick() && Usable(s) && KeyboardFocus() != s) SetKeyboardFocus(s, false);
    // Cleared even when the control already had the focus from Tab.
    focusVisible_ = false;
    return;
  }
  // Up: a click when released over the control that was pressed.
  dragging_.Reset();
  Selectable* p = pressed_.Get();
  // Cleared before the click handler runs, so nothing stays pressed whatever the handler does.
  pressed_.Reset();
  if (!p) return;
  p->pressed_ = false;
  if (SelectableAt(px) == p && p->interactable && !p->IsDestroying()) p->OnPointerClick();
}

InputField* UIEventSystem::Focused() const {
  auto* f = dynamic_cast<InputField*>(KeyboardFocus());
  return f && f->IsFocused() ? f : nullptr;
}

Selectable* UIEventSystem::KeyboardFocus() const {
  Selectable* s = focus_.Get();
  // focus_ may still hold a control that was disabled or hidden; callers see no focus then, and
  // HandleKey clears it at the next key.
  return Usable(s) ? s : nullptr;
}

void UIEventSystem::SetKeyboardFocus(Selectable* s, bool byKeyboard) {
  Selectable* before = focus_.Get();
  if (s && !Usable(s)) s = nullptr;
  focusVisible_ = byKeyboard && s;
  if (before == s) return;
  // Stored before the blur call, so that its handlers see the new focus. If they choose another
  // one, theirs stands and the rest of this call is dropped.
  focus_ = s;
  if (before) {
    before->keyboardFocus_ = false;
    if (!before->IsDestroying()) before->OnKeyboardBlur();
    // The blur's listeners (an end-of-edit handler) may have moved the focus or taken the new control away.
    if (focus_.Get() != s || (s && !Usable(s))) {
      if (s && focus_.Get() == s) focus_.Reset();
      return;
    }
  }
  if (s) {
    s->keyboardFocus_ = true;
    if (byKeyboard) s->OnKeyboardFocus();
    // A control reached by Tab inside a scroll list is scrolled into view.
    for (GameObject* a = s->gameObject().Parent(); a; a = a->Parent())
      if (auto* list = a->GetComponent<ScrollList>()) list->ScrollIntoView(s->gameObject());
  }
}

std::vector<GameObject*> UIEventSystem::TopLayer() const {
  auto order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (IsBackdrop(**it)) {
      order.erase(order.begin(), std::prev(it.base()));
      break;
    }
  return order;
}

GameObject* UIEventSystem::TopLayerBackdrop() const {
  const auto layer = TopLayer();
  return !layer.empty() && IsBackdrop(*layer.front()) ? layer.front() : nullptr;
}

bool UIEventSystem::InTopLayer(const GameObject& o) const {
  const auto layer = TopLayer();
  return std::find(layer.begin(), layer.end(), &o) != layer.end();
}

std::vector<Selectable*> UIEventSystem::FocusOrder() const {
  std::vector<Selectable*> out;
  for (GameObject* o : TopLayer())
    for (auto* s : o->GetComponents<Selectable>())
      if (s->tabStop && Usable(s)) out.push_back(s);
  return out;
}

bool UIEventSystem::PressCancel() {
  const auto layer = TopLayer();
  for (auto it = layer.rbegin(); it != layer.rend(); ++it)
    if (auto* b = (*it)->GetComponent<Button>(); b && b->cancel && Usable(b)) return b->Click();
  return false;
}

void UIEventSystem::MoveFocus(bool backwards) {
  const auto order = FocusOrder();
  if (order.empty()) {
    SetKeyboardFocus(nullptr);
    return;
  }
  const int n = static_cast<int>(order.size());
  const auto at = std::find(order.begin(), order.end(), KeyboardFocus());
  int next;
  // With no focus in the list, Tab starts at the first control and Shift+Tab at the last. Adding n
  // - 1 steps back without a negative remainder: of 3 controls, 0 goes to (0 + 2) % 3 = 2.
  if (at == order.end()) next = backwards ? n - 1 : 0;
  else next = (static_cast<int>(at - order.begin()) + (backwards ? n - 1 : 1)) % n;
  SetKeyboardFocus(order[next], true);
}

void UIEventSystem::TrackNativeView(NativeViewSlot* slot) {
  nativeViews_.emplace_back(slot);
  // One hook serves all slots. It captures this, so the event system must live as long as the hook
  // can run.
  if (!nativeHook_) {
    nativeHook_ = true;
    scene_.AddFrameHook([this] { SyncNativeViews(); });
  }
}

void UIEventSystem::SyncNativeViews() {
  std::erase_if(nativeViews_, [](const WeakRef<NativeViewSlot>& v) { return v.Expired(); });
  // A slot's host call may create or destroy slots: walk a copy.
  const auto slots = nativeViews_;
  for (const auto& v : slots)
    if (NativeViewSlot* slot = v.Get()) slot->Sync();
}

void UIEventSystem::HandleKey(const KeyEvent& e) {
  if (!e.down) return;
  const bool shift = scene_.input().GetKey("Shift"), control = scene_.input().GetKey("Control");
  if (focus_.Get() && !KeyboardFocus()) SetKeyboardFocus(nullptr);  // it went away or was disabled
  // A page or popup laid over the focused control hides it: its keys no longer reach it.
  if (Selectable* s = KeyboardFocus(); s && !InTopLayer(s->gameObject())) SetKeyboardFocus(nullptr);
  if (Selectable* s = KeyboardFocus()) {
    if (s->OnKey(e.key, shift, control)) return;
  }
  if (e.key == "Tab" && !control) MoveFocus(shift);
  else if (e.key == "Escape") PressCancel();
}

void UIEventSystem::HandleText(const std::string& utf8) {
  // Focused() would miss a field whose edit has ended, so the focus is cast directly.
  auto* f = dynamic_cast<InputField*>(KeyboardFocus());
  if (!f) return;
  if (!f->IsFocused()) f->Focus();  // typing into a field that has the focus but ended its edit
  // The committed text replaces the composition, which must not stay beside it.
  f->preedit.clear();
  f->InsertText(utf8);
}

void UIEventSystem::SetPreedit(const std::string& utf8) {
  if (auto* f = Focused()) f->preedit = utf8;
}

}  // namespace engine
