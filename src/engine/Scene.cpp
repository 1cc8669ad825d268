#include "engine/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/RecordingShell.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/VisibleHash.h"

namespace engine {

// The fallback log is created inside the initializer list because templates_ needs a Log there;
// this works since ownLog_ is declared before templates_ and is already constructed. A service
// passed in is borrowed, and only the own* fallbacks are freed with the scene.
Scene::Scene(SceneServices s) : templates_(s.log ? *s.log : *(ownLog_ = std::make_unique<Log>())) {
  log_ = s.log ? s.log : ownLog_.get();
  if (!s.prefs) ownPrefs_ = std::make_unique<Prefs>(*log_);
  prefs_ = s.prefs ? s.prefs : ownPrefs_.get();
  if (!s.audio) ownAudio_ = std::make_unique<SilentAudioBackend>();
  audio_ = s.audio ? s.audio : ownAudio_.get();
  if (!s.shell) ownShell_ = std::make_unique<RecordingShell>();
  shell_ = s.shell ? s.shell : ownShell_.get();
  physics_ = std::make_unique<PhysicsWorld>();
  ui_ = std::make_unique<UIEventSystem>(*this);
}

// RunDestroys edits roots_, so the loop walks a copy. Routines still left afterwards are marked
// cancelled first, which keeps EndRoutine from logging a failure for them.
Scene::~Scene() {
  for (auto* r : std::vector<Transform*>(roots_)) r->gameObject().Destroy();
  RunDestroys();
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (!routines_[i].handle) continue;
    routines_[i].promise->cancelled = true;
    EndRoutine(i);
  }
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  ++structure_;
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  roots_.push_back(&o.transform());
  if (parent) o.SetParent(parent, true);
  return o;
}

GameObject* Scene::Instantiate(const Template& tmpl, GameObject* parent) {
  if (!tmpl.IsSet()) {
    log_->Error("Instantiate: empty template" + (tmpl.Name().empty() ? std::string() : " '" + tmpl.Name() + "'"));
    return nullptr;
  }
  // While the depth is above zero, RegisterComponent queues components instead of waking them, so
  // Awake sees the complete tree, already placed under its parent. A template instantiated inside
  // Build raises the depth to 2, and its components wait for the outermost EndBuild.
  ++buildDepth_;
  GameObject& root = CreateObject(tmpl.Name());
  tmpl.Build(root);
  if (parent) root.SetParent(parent, true);
  EndBuild();
  return &root;
}

GameObject* Scene::Instantiate(const std::string& templateName, GameObject* parent) {
  return Instantiate(templates_.Get(templateName), parent);
}

void Scene::EndBuild() {
  if (--buildDepth_ > 0) return;
  // Awake may instantiate more trees; those awake in their own EndBuild.
  auto pending = std::move(toAwake_);
  // A moved-from vector has an unspecified content, so it is cleared before an Awake can queue
  // into it again.
  toAwake_.clear();
  for (auto& w : pending)
    if (Component* c = w.Get(); c && !c->awake_ && !c->destroyed_) {
      c->awake_ = true;
      c->Awake();
    }
}

void Scene::Destroy(GameObject* object) {
  if (!object) {
    log_->Warning("Destroy: null object");
    return;
  }
  object->Destroy();
}

GameObject* Scene::FindRoot(std::string_view name) const {
  for (auto* r : roots_)
    if (r->gameObject().name == name) return &r->gameObject();
  return nullptr;
}

GameObject* Scene::FindObject(std::string_view name) const {
  for (auto* r : roots_) {
    if (r->gameObject().name == name) return &r->gameObject();
    if (auto* d = r->gameObject().FindDeep(name)) return d;
  }
  return nullptr;
}

void Scene::SetFixedDeltaTime(float seconds) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(seconds > 0)) {
    log_->Error("SetFixedDeltaTime: step must be positive; kept " + std::to_string(time_.fixedDeltaTime));
    return;
  }
  time_.fixedDeltaTime = seconds;
}

void Scene::SetScreenSize(int w, int h) {
  // A size of at least 1 keeps the aspect division below away from zero, for example when a window
  // reports a height of 0.
  screenW_ = std::max(1, w);
  screenH_ = std::max(1, h);
  for (auto* cam : FindObjectsOfType<Camera>()) cam->aspect = static_cast<float>(screenW_) / screenH_;
}

// Prefers the first active camera tagged MainCamera, else the first active camera in registration
// order, else null.
Camera* Scene::MainCamera() const {
  Camera* first = nullptr;
  for (auto* c : components_)
    if (auto* cam = dynamic_cast<Camera*>(c); cam && !c->destroyed_ && cam->gameObject().ActiveInHierarchy()) {
      if (cam->gameObject().tag == "MainCamera") return cam;
      if (!first) first = cam;
    }
  return first;
}

void Scene::RegisterComponent(Component& c) {
  ++structure_;
  components_.push_back(&c);
  toStart_.push_back(&c);
  physics_->Register(c);
  if (auto* cam = dynamic_cast<Camera*>(&c)) cam->aspect = static_cast<float>(screenW_) / screenH_;
  if (buildDepth_ > 0) {
    toAwake_.emplace_back(&c);
  } else {
    c.awake_ = true;
    c.Awake();
  }
}

void Scene::Tick(double dt) {
  // NaN fails the comparison and is caught here too. The frame still runs with a time of 0, so
  // input, routines and destroys are not held up.
  if (!(dt >= 0) || !std::isfinite(dt)) {
    log_->Warning("Tick: invalid frame time ignored");
    dt = 0;
  }
  time_.deltaTime = time_.unscaledFrameTime = static_cast<float>(dt);
  time_.time += dt;
  ++time_.frameCount;

  for (size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i]();
  DispatchInput();
  RunStarts();

  accumulator_ += dt;
  const double step = time_.fixedDeltaTime;
  int steps = 0;
  // The tolerance lets a step run when rounding leaves the sum just short of it. With a step of
  // 0.02, a frame of 0.05 runs two steps and carries about 0.01 into the next frame.
  while (accumulator_ + 1e-7 >= step) {
    if (steps == maxFixedSteps_) {
      // Drops whole steps but keeps the fraction. With a step of 0.02 and a limit of 12, a frame
      // of 0.51 runs 0.24 worth of steps, and of the remaining 0.27 only about 0.01 is kept.
      accumulator_ = std::fmod(accumulator_, step);
      break;
    }
    accumulator_ -= step;
    ++steps;
    RunFixedStep();
  }
  if (accumulator_ < 0) accumulator_ = 0;

  // RunFixedStep overwrote deltaTime with the fixed step; Update and routines need the frame's own
  // time.
  time_.deltaTime = static_cast<float>(dt);
  RunUpdates();
  RunRoutines();
  RunDestroys();
  input_.EndFrame();
}

void HashVisibleTree(const Transform& t, VisibleHash& h) {
  const GameObject& o = t.gameObject();
  if (!o.ActiveSelf() || o.IsDestroying()) return;
  h << o.Id() << t.localPosition << t.localRotation << t.localScale << o.Components().size();
  for (const auto& c : o.Components()) {
    const bool drawn = c->enabled && !c->IsDestroying();
    h << drawn;
    if (drawn) c->HashVisible(h);
  }
  // Children that are going count as gone already, so the frame they are freed in changes nothing.
  for (const Transform* child : t.Children()) HashVisibleTree(*child, h);
  h << uint8_t{0xEE};  // where this object's children end
}

uint64_t Scene::VisibleDigest() const {
  VisibleHash h;
  h << screenW_ << screenH_ << roots_.size();
  for (const Transform* r : roots_) HashVisibleTree(*r, h);
  return h.Value();
}

double Scene::SecondsUntilNextTimer() const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const RoutineEntry& e : routines_) {
    if (!e.handle) continue;
    const RoutineWait& w = e.promise->wait;
    if (w.kind == RoutineWait::Kind::NextFrame || w.kind == RoutineWait::Kind::None) return 0;
    if (w.kind == RoutineWait::Kind::Seconds) soonest = std::min(soonest, std::max(0.0, w.until - time_.time));
  }
  return soonest;
}

bool Scene::TakeVisibleChange() {
  const uint64_t now = VisibleDigest();
  const bool changed = shownDigest_ != now;
  shownDigest_ = now;
  return changed;
}

// Goes straight to the UI, unlike injected text, which waits in the queue for the next Tick.
void Scene::InjectPreedit(std::string utf8) { ui_->SetPreedit(utf8); }

void Scene::Broadcast(const std::string& message) {
  // Receivers are collected as weak references before any message is sent, since a handler may
  // change the tree. Objects created by a handler do not get this message.
  std::vector<WeakRef<GameObject>> all;
  std::function<void(Transform*)> walk = [&](Transform* t) {
    all.emplace_back(&t->gameObject());
    for (auto* c : t->Children()) walk(c);
  };
  for (auto* r : roots_) walk(r);
  for (auto& w : all)
    if (GameObject* o = w.Get(); o && !o->IsDestroying()) o->SendMessage(message);
}

void Scene::DispatchInput() {
  // Events injected by a handler land in the emptied queue and wait for the next Tick, so the loop
  // is bounded.
  auto events = std::move(pendingInput_);
  pendingInput_.clear();
  for (auto& ev : events) {
    if (auto* p = std::get_if<PointerEvent>(&ev)) {
      // Input state is updated before the UI is told, so a UI handler reading it sees this event
      // applied.
      input_.ApplyPointer(*p);
      ui_->HandlePointer(*p);
    } else if (auto* k = std::get_if<KeyEvent>(&ev)) {
      input_.ApplyKey(*k);
      ui_->HandleKey(*k);
    } else {
      ui_->HandleText(std::get<TextEvent>(ev).utf8);
    }
  }
}

namespace {
bool Runnable(const Component* c) {
  return c && !c->IsDestroying() && c->enabled && c->gameObject().ActiveInHierarchy();
}
}  // namespace

void Scene::RunStarts() {
  // Starting may create components; those join the same pass.
  for (size_t i = 0; i < toStart_.size(); ++i) {
    Component* c = toStart_[i];
    if (!c || c->started_ || c->destroyed_ || !c->awake_) continue;
    // A disabled or inactive component stays in the list and is tried again each Tick until it can
    // run.
    if (!Runnable(c)) continue;
    c->started_ = true;
    toStart_[i] = nullptr;
    c->Start();
  }
  std::erase_if(toStart_, [](Component* c) { return c == nullptr || c->started_ || c->destroyed_; });
}

void Scene::SnapshotPoses(bool after) {
  for (auto& o : objects_) {
    Transform& t = o->transform();
    const Transform::Pose now = t.LocalPose();
    if (!after) {
      // Only a transform that stepped last time and was left alone since is continuing a motion.
      const bool continuing = t.stepStamp_ == time_.fixedStepCount && now == t.stepTo_;
      t.lastStepMove_ = continuing ? Distance(t.stepFrom_.position, t.stepTo_.position) : -1.f;
      t.stepFrom_ = now;
      t.fromStamp_ = time_.fixedStepCount + 1;
      continue;
    }
    if (t.fromStamp_ != time_.fixedStepCount) continue;  // made during this step: nothing to come from
    const float moved = Distance(t.stepFrom_.position, now.position);
    // Starting from rest, or from an unknown motion, counts as a jump too: it is shown where it is.
    t.stepJumped_ = moved > 1e-6f && (t.lastStepMove_ < 0 || moved > 3 * t.lastStepMove_ + 1e-4f);
    t.stepTo_ = now;
    t.stepStamp_ = time_.fixedStepCount;
  }
}

double Scene::StepFraction() const {
  const double f = accumulator_ / time_.fixedDeltaTime;
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

Scene::InterpolatedPoses::InterpolatedPoses(Scene& scene) {
  const float a = static_cast<float>(scene.StepFraction());
  for (auto& o : scene.objects_) {
    Transform& t = o->transform();
    if (t.stepStamp_ != scene.time_.fixedStepCount || t.stepJumped_ || o->IsDestroying()) continue;
    if (t.stepFrom_ == t.stepTo_) continue;
    const Transform::Pose now = t.LocalPose();
    if (!(now == t.stepTo_)) continue;  // set since the step: shown as set
    saved_.push_back({&t, now});
    t.SetLocalPose({Lerp(t.stepFrom_.position, t.stepTo_.position, a), Quat::Slerp(t.stepFrom_.rotation, t.stepTo_.rotation, a),
                    Lerp(t.stepFrom_.scale, t.stepTo_.scale, a)});
  }
}

Scene::InterpolatedPoses::~InterpolatedPoses() {
  for (const Saved& s : saved_) s.transform->SetLocalPose(s.pose);
}

void Scene::RunFixedStep() {
  SnapshotPoses(false);
  time_.inFixedStep = true;
  time_.deltaTime = time_.fixedDeltaTime;
  time_.fixedTime += time_.fixedDeltaTime;
  ++time_.fixedStepCount;
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && Runnable(c)) c->FixedUpdate();
  }
  physics_->Step(time_.fixedDeltaTime);
  time_.inFixedStep = false;
  SnapshotPoses(true);
}

void Scene::RunUpdates() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && Runnable(c)) c->Update();
  }
}

void Component::StartRoutine(Routine routine) {
  if (!routine.Valid()) {
    owner_->scene().log().Warning("StartRoutine: empty routine ignored");
    return;
  }
  if (destroyed_) {
    owner_->scene().log().Warning("StartRoutine: owner already destroyed; routine dropped");
    return;  // the Routine's destructor frees the frame
  }
  // From here the scene owns the frame, and EndRoutine frees it.
  Routine::Handle h = routine.Release();
  owner_->scene().StartRoutine(*this, h, h.promise());
}
void Component::StopAllRoutines() { owner_->scene().StopRoutines(*this); }

// With the owner gone, the child is freed without running. Its completion flag stays false, so the
// parent suspends as well and is freed along with the owner's routines.
void detail::StartChildRoutine(PromiseBase& parent, std::coroutine_handle<> child, PromiseBase& childPromise) {
  Component* owner = parent.owner.Get();
  if (!owner || owner->IsDestroying()) {
    child.destroy();
    return;
  }
  parent.scene->StartRoutine(*owner, child, childPromise);
}

// Registered before its first resume, so that it can be stopped from inside its first segment.
void Scene::StartRoutine(Component& owner, std::coroutine_handle<> handle, detail::PromiseBase& promise) {
  promise.scene = this;
  promise.owner = WeakRef<Component>(&owner);
  routines_.push_back(RoutineEntry{WeakRef<Component>(&owner), handle, &promise, time_.frameCount});
  // Runs the routine to its first wait before returning to the caller.
  ResumeRoutine(routines_.size() - 1);
}

bool Scene::IsRunning(std::coroutine_handle<> h) const {
  return std::find(running_.begin(), running_.end(), h) != running_.end();
}

// The index stays valid during the resume because entries are erased only at the end of
// RunRoutines. The promise can be read after the body ends because final_suspend keeps the frame
// alive, and a routine listed in running_ is only marked when stopped, not freed.
void Scene::ResumeRoutine(size_t index) {
  // The vector may grow while the routine runs: keep copies, not references.
  const std::coroutine_handle<> h = routines_[index].handle;
  detail::PromiseBase* p = routines_[index].promise;
  routines_[index].lastFrame = time_.frameCount;
  p->wait = {};
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  if (p->cancelled || h.done()) EndRoutine(index);
}

void Scene::EndRoutine(size_t index) {
  RoutineEntry& e = routines_[index];
  // Emptying the handle first makes a nested call for the same entry return at once, so the frame
  // is destroyed only once.
  const std::coroutine_handle<> h = std::exchange(e.handle, {});
  if (!h) return;
  if (auto err = std::exchange(e.promise->error, {}); err && !e.promise->cancelled) {
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& ex) {
      log_->Error(std::string("routine failed: ") + ex.what());
    } catch (...) {
      log_->Error("routine failed with an unknown exception");
    }
  }
  if (e.promise->ended && h.done()) e.promise->ended->completed = true;  // the routine awaiting it goes on
  h.destroy();  // last: the frame's locals may start or stop routines as they go
}

// Matches through the weak owner reference, so it must run before the owner's lifetime is ended;
// RunDestroys keeps that order.
void Scene::StopRoutines(Component& owner) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle || e.owner.Get() != &owner) continue;
    if (IsRunning(e.handle)) {
      e.promise->cancelled = true;  // it finishes its segment and is freed when it suspends
      continue;
    }
    e.promise->cancelled = true;
    EndRoutine(i);
  }
}

void Scene::RunRoutines() {
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (!routines_[i].handle) continue;
    Component* owner = routines_[i].owner.Get();
    if (!owner || owner->destroyed_) {
      routines_[i].promise->cancelled = true;
      EndRoutine(i);
      continue;
    }
    // A routine started during Update of frame 5 already ran in frame 5 and is next considered in
    // frame 6. Entries appended during this loop are skipped for the same reason.
    if (routines_[i].lastFrame >= time_.frameCount) continue;
    // A predicate may stop or start routines: while it runs its routine counts as running, so it is not freed
    // under its own wait.
    const std::coroutine_handle<> h = routines_[i].handle;
    detail::PromiseBase* p = routines_[i].promise;
    bool due = true;
    running_.push_back(h);
    try {
      const RoutineWait& wait = p->wait;
      switch (wait.kind) {
        // Scene time is a running sum: ten frames of 0.1 give slightly less than 1, and without
        // the tolerance a wait until 1 would end a frame late.
        case RoutineWait::Kind::Seconds: due = time_.time + 1e-9 >= wait.until; break;
        case RoutineWait::Kind::Until: due = !wait.predicate || wait.predicate(); break;
        case RoutineWait::Kind::Signal: due = !wait.signal || wait.signal->completed; break;
        default: break;
      }
    } catch (...) {
      p->Fail(std::current_exception());
      due = false;
      running_.pop_back();
      EndRoutine(i);
      continue;
    }
    running_.pop_back();
    if (p->cancelled) {
      EndRoutine(i);
      continue;
    }
    if (due) ResumeRoutine(i);
  }
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

void Scene::RunDestroys() {
  while (!destroyQueue_.empty()) {
    ++structure_;
    auto batch = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (GameObject* o : batch)
      // By index: an OnDestroy or a partner's contact exit may add components to the dying object.
      for (size_t k = 0; k < o->components_.size(); ++k) {
        Component* c = o->components_[k].get();
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        StopRoutines(*c);
        physics_->Unregister(*c);
        if (c->awake_) c->OnDestroy();
      }
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    std::erase_if(toStart_, [](Component* c) { return c == nullptr || c->destroyed_; });
    // Children were queued after their parents: unlink from the back so each parent still exists meanwhile.
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
      GameObject* o = *it;
      auto& list = o->transform().Parent() ? o->transform().Parent()->children_ : roots_;
      std::erase(list, &o->transform());
      for (auto* child : o->transform().children_) {  // added after the destroy began: they go too
        child->parent_ = nullptr;
        roots_.push_back(child);
        child->gameObject().Destroy();
      }
      o->transform().children_.clear();
      for (auto& c : o->components_) c->life_.End();
      o->life_.End();
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& p) { return p->life_.Watch().expired(); });
  }
}

}  // namespace engine
