#pragma once
// Animation clips with timed events; an Animator plays its first clip and sends each event's name to the
// components of its object (OnMessage) when the clip time passes the event.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AnimationEvent {
  float time = 0;
  std::string function;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  int frames = 1;  // how many drawn frames the renderer steps through over the length
  std::vector<AnimationEvent> events;
  void AddEvent(AnimationEvent e) { events.push_back(std::move(e)); }
};

class Animator : public Component {
 public:
  // Clips are shared between every object built from the same template, as the engines we model share them.
  std::vector<std::shared_ptr<AnimationClip>> clips;
  float speed = 1;

  void Update() override;
  float ClipTime() const { return time_; }
  float NormalizedTime() const;
  int Frame() const;
  bool Finished() const { return finished_; }
  void Restart() {
    time_ = 0;
    finished_ = false;
  }

 private:
  float time_ = 0;
  bool finished_ = false;
};

}  // namespace engine
