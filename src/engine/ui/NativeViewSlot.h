#pragma once
// Keeps a native view of the host (a web view) over this object's rectangle: it asks the shell to place the
// view at the rectangle the layout computes, in window pixels, to show it while the object is active and to
// hide it while not, and removes it when the object is destroyed. Checked at the start of every frame, also
// while the object is inactive, so a hidden screen hides its view at once.
#include <string>

#include "engine/Component.h"
#include "engine/Shell.h"

namespace engine {

class NativeViewSlot : public Component {
 public:
  std::string id;              // unique among the host's views; empty: "view-" and the object's id
  std::string kind = "webview";

  void Awake() override;
  void Update() override { Sync(); }
  void OnDestroy() override;

  // Brings the host in line with the layout and the active state now (the frame check calls it).
  void Sync();
  // The rectangle in window pixels (origin top-left) the view belongs at.
  NativeViewRect WindowRect() const;
  const std::string& ViewId() const { return placedId_; }
  bool Placed() const { return placed_; }
  bool Shown() const { return shown_; }

 private:
  bool placed_ = false;
  bool shown_ = false;
  NativeViewRect rect_;
  std::string placedId_;
};

}  // namespace engine
