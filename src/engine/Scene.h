#pragma once
// The running world: owns every GameObject and steps it one frame at a time on a clock the caller supplies.
//
// Tick(dt) order: queued input events; Start of components not yet started; as many fixed steps as the
// accumulated time allows (each: FixedUpdate, move bodies, report contacts), capped so a stall
// cannot spiral; Update; due routines and delayed calls; deferred destroys; input edges cleared.
// An object marked for destruction finishes the callback it is in and gets no further callbacks; it stays in the
// tree, readable, until the end of the frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/SceneServices.h"
#include "engine/Services.h"
#include "engine/TemplateRegistry.h"
#include "engine/Time.h"

namespace engine {

class Log;
class Prefs;
class AudioBackend;
class Shell;
class PhysicsWorld;
class Camera;
class UIEventSystem;

class Scene {
 public:
  explicit Scene(SceneServices services = {});
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void Tick(double dt);

  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds the template's tree at the top level (or under parent, keeping the template's world placement);
  // nullptr and a log line for an empty template.
  GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
  GameObject* Instantiate(const std::string& templateName, GameObject* parent = nullptr);
  void Destroy(GameObject* object);

  const std::vector<Transform*>& Roots() const { return roots_; }
  GameObject* FindRoot(std::string_view name) const;
  // First object with this name anywhere in the scene, depth first.
  GameObject* FindObject(std::string_view name) const;
  template <class T>
  T* FindObjectOfType() const {
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  size_t ObjectCount() const { return objects_.size(); }

  const Time& time() const { return time_; }
  void SetFixedDeltaTime(float seconds);
  // The most fixed steps one frame may run; time beyond it is dropped so a long stall cannot spiral.
  void SetMaxFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps < 1 ? 1 : steps; }
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  void SetScreenSize(int widthPx, int heightPx);
  int ScreenWidth() const { return screenW_; }
  int ScreenHeight() const { return screenH_; }
  Camera* MainCamera() const;

  Log& log() const { return *log_; }
  Prefs& prefs() const { return *prefs_; }
  AudioBackend& audio() const { return *audio_; }
  Shell& shell() const { return *shell_; }
  TemplateRegistry& templates() { return templates_; }
  Services& services() { return services_; }
  Input& input() { return input_; }
  PhysicsWorld& physics() { return *physics_; }
  UIEventSystem& ui() { return *ui_; }

  // Input from the shell or a test; processed at the start of the next Tick. Coordinates in screen pixels,
  // origin top-left.
  void InjectPointer(const PointerEvent& e) { pendingInput_.emplace_back(e); }
  void InjectKey(const KeyEvent& e) { pendingInput_.emplace_back(e); }
  void InjectText(std::string utf8) { pendingInput_.emplace_back(TextEvent{std::move(utf8)}); }
  void InjectPreedit(std::string utf8);

  // Runs at the start of every Tick, before input: platform adapters poll their backends here (network
  // transfers, Bluetooth messages) so their callbacks land on the main thread at a frame boundary.
  void AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }
  // Sends a named message to every live object, depth first (the runner's "OnRunEnd", for example).
  void Broadcast(const std::string& message);

  // While it lives, every transform a fixed step moved shows the pose interpolated between the last two steps
  // by the time left over since the last one, so motion is drawn at the display's rate, not the step's; it puts
  // the simulated poses back when it ends. A transform set after the step (in Update, say) shows as set, and
  // one that jumped (moved much further in one step than in the step before, as a game setting a position
  // outright does) shows where it landed, not smeared across the screen. Logic never sees these poses.
  class InterpolatedPoses {
   public:
    explicit InterpolatedPoses(Scene& scene);
    ~InterpolatedPoses();
    InterpolatedPoses(const InterpolatedPoses&) = delete;
    InterpolatedPoses& operator=(const InterpolatedPoses&) = delete;

   private:
    struct Saved {
      Transform* transform;
      Transform::Pose pose;
    };
    std::vector<Saved> saved_;
  };
  // The fraction of a fixed step simulated time has run past the last step, 0..1.
  double StepFraction() const;

  // A digest of everything the renderer draws: the active objects in tree order with their placement and what
  // their drawn components hold, and the screen size. Equal digests draw equal frames.
  uint64_t VisibleDigest() const;
  // Whether the digest differs from the one taken at the last call (true at the first): a shell paints only then.
  bool TakeVisibleChange();
  // Scene seconds until the earliest routine (or delayed call) waiting on time is due, 0 when one waits for the
  // next frame, infinity when none does: how long a shell showing a still screen may sleep between ticks.
  double SecondsUntilNextTimer() const;
  // Changes whenever an object or component is made or goes, or an object moves to another parent: caches of
  // who holds what (a UI rect's parent rect, the outermost layout group) are good while it stays.
  uint64_t StructureVersion() const { return structure_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend void detail::StartChildRoutine(detail::PromiseBase&, std::coroutine_handle<>, detail::PromiseBase&);
  struct RoutineEntry {
    WeakRef<Component> owner;
    std::coroutine_handle<> handle;
    detail::PromiseBase* promise;
    int64_t lastFrame;
  };

  uint64_t NextObjectId() { return ++lastObjectId_; }
  void RegisterComponent(Component& c);
  void QueueDestroy(GameObject& o) { destroyQueue_.push_back(&o); }
  void StartRoutine(Component& owner, std::coroutine_handle<> handle, detail::PromiseBase& promise);
  void StopRoutines(Component& owner);
  void ResumeRoutine(size_t index);
  // Frees a finished, failed or stopped routine, logging a failure of a plain routine.
  void EndRoutine(size_t index);
  bool IsRunning(std::coroutine_handle<> h) const;
  void RunStarts();
  void RunFixedStep();
  void SnapshotPoses(bool after);
  void RunUpdates();
  void RunRoutines();
  void RunDestroys();
  void DispatchInput();
  void EndBuild();

  std::unique_ptr<Log> ownLog_;
  std::unique_ptr<Prefs> ownPrefs_;
  std::unique_ptr<AudioBackend> ownAudio_;
  std::unique_ptr<Shell> ownShell_;
  Log* log_;
  Prefs* prefs_;
  AudioBackend* audio_;
  Shell* shell_;

  Time time_;
  double accumulator_ = 0;
  int maxFixedSteps_ = 12;
  int targetFrameRate_ = 60;
  int screenW_ = 1280, screenH_ = 720;
  std::optional<uint64_t> shownDigest_;
  uint64_t structure_ = 0;

  uint64_t lastObjectId_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<Component*> components_;
  std::vector<Component*> toStart_;
  std::vector<WeakRef<Component>> toAwake_;
  int buildDepth_ = 0;
  std::vector<GameObject*> destroyQueue_;
  std::vector<RoutineEntry> routines_;
  // Routines being resumed, innermost last: one may start another, which may stop the first.
  std::vector<std::coroutine_handle<>> running_;

  TemplateRegistry templates_;
  Services services_;
  Input input_;
  struct TextEvent {
    std::string utf8;
  };
  std::vector<std::variant<PointerEvent, KeyEvent, TextEvent>> pendingInput_;  // in arrival order
  std::vector<std::function<void()>> frameHooks_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<UIEventSystem> ui_;
};

}  // namespace engine
