#pragma once
// Behaviour attached to a GameObject; the scene calls the lifecycle hooks in a fixed order each frame.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Routine.h"
#include "engine/WeakRef.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Contact;
class Log;
struct Time;
class VisibleHash;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  // The first step a trigger pair overlaps (on both objects); the full model is OnContactEnter/Stay/Exit below.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  // Every pair, trigger or solid: the step it starts to overlap, each later step it still does, and the step it
  // stops (or the partner is disabled or destroyed). The contact names the other collider, a normal pointing
  // from it towards this object, and the depth of the overlap.
  virtual void OnContactEnter(const Contact& /*contact*/) {}
  virtual void OnContactStay(const Contact& /*contact*/) {}
  virtual void OnContactExit(const Contact& /*contact*/) {}
  virtual void OnDestroy() {}
  // A named event from an animation clip (or any named message sent to the object).
  virtual void OnMessage(const std::string& /*name*/) {}
  // Adds what the renderer draws from this component (nothing for components it does not draw).
  virtual void HashVisible(VisibleHash& /*hash*/) const {}

  // Accessors to related objects and services are lower-case nouns throughout the engine: gameObject(), scene(),
  // log(); the scene's own are log(), time(), input(), services() and the like.
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  Log& log() const;
  const Time& time() const;

  bool enabled = true;
  bool IsStarted() const { return started_; }
  bool IsAwake() const { return awake_; }
  // True once the component or its object has been marked for destruction (it still exists until frame end).
  bool IsDestroying() const;

  // Starts a routine owned by this component: it runs at once up to its first wait and ends with the component.
  void StartRoutine(Routine routine);
  void StopAllRoutines();
  // Runs fn after delaySeconds of scene time, unless this component is destroyed first.
  void Invoke(std::function<void()> fn, double delaySeconds);

  LifeToken& Life() { return life_; }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool awake_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  LifeToken life_;
};

}  // namespace engine
