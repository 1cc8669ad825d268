#include "engine/ui/ScrollList.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScrollList::Awake() { Content(); }

GameObject& ScrollList::Content() {
  if (!content_ || content_->IsDestroying()) {
    content_ = gameObject().Find("Content");
    if (!content_) {
      content_ = &gameObject().AddChild("Content");
      content_->AddComponent<RectTransform>().Stretch();
    }
  }
  return *content_;
}

float ScrollList::MaxOffset() const {
  const auto* rt = gameObject().GetComponent<RectTransform>();
  const float view = rt ? rt->GetRect().height : 0;
  return std::max(0.f, contentHeight_ - view);
}

void ScrollList::ScrollBy(float dy) {
  scrollOffset += dy;
  Layout();
}

void ScrollList::Layout() {
  GameObject& content = Content();
  std::vector<RectTransform*> items;
  float total = padding;
  for (auto* child : content.transform().Children()) {
    GameObject& item = child->gameObject();
    auto* rt = item.GetComponent<RectTransform>();
    if (!item.ActiveSelf() || !rt) continue;
    items.push_back(rt);
    total += rt->sizeDelta.y + spacing;
  }
  contentHeight_ = items.empty() ? 0 : total - spacing + padding;
  scrollOffset = std::clamp(scrollOffset, 0.f, MaxOffset());
  float y = padding;
  for (auto* rt : items) {  // items keep their height; width follows the list
    const float h = rt->sizeDelta.y;
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {-2 * padding, h};
    rt->anchoredPosition = {0, -y + scrollOffset};
    y += h + spacing;
  }
}

}  // namespace engine
