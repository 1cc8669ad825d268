#pragma once
// A vertical list that stacks the children of its "Content" child from the top and scrolls them by wheel or
// drag; the renderer clips the content to this object's rectangle.
#include "engine/Component.h"

namespace engine {

class GameObject;

class ScrollList : public Component {
 public:
  float spacing = 8;
  float padding = 8;
  float scrollOffset = 0;  // canvas units scrolled down from the top

  void Awake() override;
  void Update() override { Layout(); }
  GameObject& Content();
  // Stacks the items and clamps the offset; cheap, so it runs every frame.
  void Layout();
  void ScrollBy(float dy);
  float ContentHeight() const { return contentHeight_; }
  float MaxOffset() const;

 private:
  GameObject* content_ = nullptr;
  float contentHeight_ = 0;
};

}  // namespace engine
