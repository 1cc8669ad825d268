/*
 * Plays the first clip in the list: each Update moves the clip time, sends the events it passed
 * and then shows the matching frame on the sprite. Event handlers can destroy the object or
 * replace the clip, so the code works on held copies and checks for destruction.
 */
#include "engine/Animation.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

float Animator::NormalizedTime() const {
  // A missing or zero-length clip counts as finished, so Frame then yields the last frame.
  if (clips.empty() || !clips[0] || clips[0]->length <= 0) return 1;
  return time_ / clips[0]->length;
}

int Animator::Frame() const {
  if (clips.empty() || !clips[0]) return 0;
  const int frames = clips[0]->frames < 1 ? 1 : clips[0]->frames;
  // With 4 frames, time 0.5 gives frame 2; time 1.0 gives 4, which is cut to 3 below.
  const int f = static_cast<int>(NormalizedTime() * frames);
  return f >= frames ? frames - 1 : f;
}

void Animator::AddEvent(size_t clipIndex, AnimationEvent e) {
  if (clipIndex >= clips.size() || !clips[clipIndex]) {
    log().Warning("Animator::AddEvent: no clip " + std::to_string(clipIndex) + " on '" + gameObject().name + "'");
    return;
  }
  // Clips are held by shared pointers, so the event goes into a private copy and other holders of
  // the clip don't receive it.
  auto own = std::make_shared<AnimationClip>(*clips[clipIndex]);
  own->AddEvent(std::move(e));
  clips[clipIndex] = std::move(own);
}

void Animator::Start() { ShowFrame(); }

void Animator::ShowFrame() {
  if (clips.empty() || !clips[0]) return;
  const AnimationClip& clip = *clips[0];
  if (clip.frameShapes.empty() && clip.framePictures.empty()) return;
  const int f = Frame();
  if (f == shownFrame_) return;
  auto* sprite = gameObject().GetComponent<SpriteRenderer>();
  if (!sprite) return;
  // Recorded only once a sprite was found, so a sprite added later still gets its picture.
  shownFrame_ = f;
  if (static_cast<size_t>(f) < clip.frameShapes.size()) sprite->shapes = clip.frameShapes[f];
  if (static_cast<size_t>(f) < clip.framePictures.size()) sprite->picture = clip.framePictures[f];
}

void Animator::Update() {
  Advance();
  if (!IsDestroying()) ShowFrame();
}

void Animator::Advance() {
  if (clips.empty() || !clips[0] || finished_) return;
  const auto clip = clips[0];  // keep it alive while events run
  const float before = time_;
  float after = time_ + time().deltaTime * speed;
  const float len = clip->length > 0 ? clip->length : 0;
  // Events fire when the clip time passes them: (before, after], with an event at 0 firing on the first frame.
  auto fire = [&](float from, float to) {
    const auto events = clip->events;  // a handler may give this animator a changed copy of the clip
    for (const auto& e : events)
      if ((e.time > from || (from == 0 && e.time == 0 && before == 0)) && e.time <= to) {
        gameObject().SendMessage(e.function);
        if (IsDestroying()) return;
      }
  };
  if (!clip->loop) {
    if (after >= len) {
      after = len;
      finished_ = true;
    }
    // Stored before the events fire, so handlers already see the new time.
    time_ = after;
    fire(before, after);
    return;
  }
  // A looping clip without length has no time to pass, and fmod by zero would give NaN.
  if (len <= 0) return;
  // Wrapping splits the step: with length 1, going from 0.9 to 1.2 fires events up to 1, then
  // those from 0 to 0.2.
  if (after >= len) {
    fire(before, len);
    time_ = std::fmod(after, len);
    fire(0, time_);
  } else {
    time_ = after;
    fire(before, after);
  }
}

}  // namespace engine
