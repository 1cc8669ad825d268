/*
 * Maintains the active state, name lookup, messaging and destruction of objects in the tree.
 * Active state is cached per object and pushed from parent to children, while destruction marks a
 * subtree and queues it with the scene without freeing anything here.
 */
#include "engine/GameObject.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(scene), id_(scene.NextObjectId()), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

// Reads the parent's cached flag, so the parent has to be refreshed first; the recursion does this
// top down. A child switched off itself stays inactive under an active parent.
void GameObject::RefreshActiveInHierarchy() {
  const GameObject* p = Parent();
  activeInHierarchy_ = activeSelf_ && (!p || p->activeInHierarchy_);
  for (auto* c : transform_.Children()) c->gameObject().RefreshActiveInHierarchy();
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  // For "a/b" the first pass matches "a" and cuts the path to "b"; the second finds no slash and
  // stops. The first match is final: a later sibling also named "a" is not tried. An empty path
  // yields null.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* c : cur->transform_.Children())
      if (c->gameObject().name == part) {
        next = &c->gameObject();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

GameObject* GameObject::FindDeep(std::string_view n) const {
  // A match deep below the first child wins over the second child itself.
  for (auto* c : transform_.Children()) {
    if (c->gameObject().name == n) return &c->gameObject();
    if (auto* d = c->gameObject().FindDeep(n)) return d;
  }
  return nullptr;
}

GameObject& GameObject::AddChild(std::string childName) {
  GameObject& child = scene_.CreateObject(std::move(childName));
  child.transform_.SetParent(&transform_, false);
  return child;
}

void GameObject::Destroy() {
  if (destroying_) return;
  destroying_ = true;
  scene_.QueueDestroy(*this);
  for (auto* c : transform_.Children()) c->gameObject().Destroy();
}

void GameObject::SendMessage(const std::string& message) {
  // Indexing survives a handler that adds a component and reallocates the vector; the newcomer
  // gets this message too.
  for (size_t i = 0; i < components_.size(); ++i)
    if (!components_[i]->destroyed_) components_[i]->OnMessage(message);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  // The owner must be set before registration, since the component's scene() and log() go through
  // it.
  component->owner_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  scene_.RegisterComponent(*raw);
}

}  // namespace engine
