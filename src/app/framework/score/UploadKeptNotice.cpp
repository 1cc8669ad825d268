#include "app/framework/score/UploadKeptNotice.h"

#include "app/framework/UiBuild.h"
#include "engine/Scene.h"

namespace {
class SelfRemover : public engine::Component {
 public:
  void Start() override {
    // The delayed call holds a weak reference, so it does nothing if the notice has already gone,
    // for example together with its parent.
    engine::WeakRef<engine::GameObject> self(&gameObject());
    Invoke([self] { if (auto* o = self.Get()) o->Destroy(); }, UploadKeptNotice::kSeconds);
  }
};

// The notice outlives the screen that gave it, so where it goes is looked at on every frame.
class Placer : public engine::Component {
 public:
  engine::RectTransform* box = nullptr;
  engine::RectTransform* label = nullptr;
  engine::Text* text = nullptr;
  void Start() override { Place(); }
  void Update() override { Place(); }

 private:
  void Place() {
    const engine::GameObject* marker = scene().FindObject(UploadKeptNotice::kTopPlaceName);
    const bool top = marker && marker->ActiveInHierarchy();
    if (top == top_ && placed_) return;
    placed_ = true;
    top_ = top;
    if (top) {
      // Right of the chart title, above the chart's top line; three lines fit the longest English text.
      box->SetFixed(uib::kTopRight, {-40, -30}, {460, 78});
      label->SetFixed(uib::kCenter, {0, 0}, {440, 74});
      text->fontSize = 19;
    } else {
      box->SetFixed(uib::kBottom, {0, 40}, {900, 110});
      label->SetFixed(uib::kCenter, {0, 0}, {860, 100});
      text->fontSize = 26;
    }
  }
  bool top_ = false, placed_ = false;
};
}  // namespace

engine::GameObject& UploadKeptNotice::Show(engine::GameObject* parent, engine::GameObject& anyObjectInScene,
                                           const std::string& text) {
  engine::Scene& scene = anyObjectInScene.scene();
  engine::GameObject& root = scene.CreateObject(kObjectName, parent);
  auto& canvas = uib::Canvas(root);
  canvas.sortingOrder = 100;
  engine::GameObject& box = uib::Box(root, "Box", uib::kBottom, {0, 40}, {900, 110});
  auto& bg = box.AddComponent<engine::Image>();
  bg.color = engine::Color::Rgb(40, 40, 48, 0.92f);
  bg.cornerRadius = 14;
  bg.raycastTarget = false;
  auto& label = uib::Label(box, "Text", text, uib::kCenter, {0, 0}, {860, 100}, 26, engine::Color::Rgb(255, 236, 180));
  label.alignment = engine::Text::Align::MiddleCenter;
  auto& placer = root.AddComponent<Placer>();
  placer.box = box.GetComponent<engine::RectTransform>();
  placer.label = label.gameObject().GetComponent<engine::RectTransform>();
  placer.text = &label;
  root.AddComponent<SelfRemover>();
  return root;
}
