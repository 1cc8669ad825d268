#pragma once
// Animation clips with timed events and drawn frames; an Animator plays its first clip, sends each event's name
// to the components of its object (OnMessage) when the clip time passes the event, and shows the clip's frame
// on the object's SpriteRenderer.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Sprite.h"

namespace engine {

struct AnimationEvent {
  float time = 0;
  std::string function;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  int frames = 1;  // how many drawn frames the clip steps through over its length
  // Optional art per frame: when set, the Animator puts frame i's shapes (or picture) on the SpriteRenderer.
  std::vector<std::vector<Shape>> frameShapes;
  std::vector<std::string> framePictures;
  std::vector<AnimationEvent> events;
  void AddEvent(AnimationEvent e) { events.push_back(std::move(e)); }
};

class Animator : public Component {
 public:
  // Clips are shared read-only between every object built from the same template; AddEvent gives this animator
  // its own copy first, so one object's change never reaches the others.
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  float speed = 1;

  void Start() override;
  void Update() override;
  void AddEvent(size_t clipIndex, AnimationEvent e);
  float ClipTime() const { return time_; }
  float NormalizedTime() const;
  int Frame() const;
  bool Finished() const { return finished_; }
  void Restart() {
    time_ = 0;
    finished_ = false;
    shownFrame_ = -1;
  }

 private:
  void Advance();  // moves the clip time on, firing the events passed
  void ShowFrame();
  float time_ = 0;
  bool finished_ = false;
  int shownFrame_ = -1;
};

}  // namespace engine
