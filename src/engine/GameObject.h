#pragma once
// A named, tagged node of the scene tree carrying a Transform and components. Created and destroyed only
// through the Scene; destruction is deferred to the end of the frame and takes the whole subtree.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/WeakRef.h"

namespace engine {

class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }
  uint64_t Id() const { return id_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component; outside a template build it is awoken at once, inside one when the build completes.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // Searches this object, then its parent chain.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->Parent())
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // Depth-first search of this object and its descendants.
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* c : transform_.Children())
      if (auto* t = c->gameObject().GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  GameObject* Parent() const { return transform_.Parent() ? &transform_.Parent()->gameObject() : nullptr; }
  void SetParent(GameObject* parent, bool keepWorld = true) {
    transform_.SetParent(parent ? &parent->transform() : nullptr, keepWorld);
  }
  // Finds a descendant by name; "a/b" walks the path, a plain name matches direct children only.
  GameObject* Find(std::string_view path) const;
  // First descendant with this name at any depth.
  GameObject* FindDeep(std::string_view name) const;
  // Creates a child object (during a template build its components awake with the rest of the tree).
  GameObject& AddChild(std::string childName);

  // Marks this object and its subtree for destruction at the end of the frame. Idempotent.
  void Destroy();
  bool IsDestroying() const { return destroying_; }
  void SendMessage(const std::string& message);

  LifeToken& Life() { return life_; }

 private:
  friend class Scene;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();

  Scene& scene_;
  uint64_t id_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  LifeToken life_;
};

}  // namespace engine
